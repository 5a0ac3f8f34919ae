// The page's one script.
import { startApp } from './app';

startApp();
