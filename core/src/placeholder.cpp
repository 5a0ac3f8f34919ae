// Temporary: the core's classes arrive with the core module.
