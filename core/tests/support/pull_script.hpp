// Reads tests/data/pull_script.txt: one gesture and a list of calls with
// the values the gesture must report after each.
#pragma once

#include <string>
#include <vector>

struct PullStep {
  std::string call;  // down, move, up, start, tempo, angle, reposition
  std::vector<double> args;
  int code;  // -1 for calls that return nothing
  int phase;
  double length, angle, bpm, anchor_x, anchor_y, delete_proximity;
  bool sounding;
  int line;
};

struct PullScript {
  std::vector<double> setup;  // the nine creation arguments
  std::vector<PullStep> steps;
};

PullScript read_pull_script();
