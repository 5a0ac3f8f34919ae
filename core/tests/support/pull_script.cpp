/*
 * Turns the script into setup values and steps, splitting each step at "->" into the call's
 * arguments and the state expected afterwards. An unreadable file, a malformed step or a setup
 * without exactly nine numbers throws, so no test runs on a partial script.
 */
#include "pull_script.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

PullScript read_pull_script() {
  const std::string path = std::string(CORE_TEST_DATA) + "/pull_script.txt";
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  PullScript script;
  std::string text;
  for (int line = 1; std::getline(file, text); ++line) {
    // Skipped lines still advance the counter, so a step's line matches the file.
    if (text.empty() || text[0] == '#') continue;
    std::istringstream words(text);
    std::string call;
    words >> call;
    if (call == "new") {
      for (double value; words >> value;) script.setup.push_back(value);
      continue;
    }
    PullStep step{};
    step.call = call;
    step.line = line;
    std::string word;
    while (words >> word && word != "->") step.args.push_back(std::stod(word));
    words >> word;
    step.code = word == "-" ? -1 : std::stoi(word);
    int sounding = 0;
    words >> step.phase >> step.length >> step.angle >> step.bpm >> step.anchor_x >>
        step.anchor_y >> step.delete_proximity >> sounding;
    // A failed read leaves the stream failed, so one check covers all eight fields.
    if (!words) throw std::runtime_error(path + ": bad line " + std::to_string(line));
    step.sounding = sounding != 0;
    script.steps.push_back(step);
  }
  if (script.setup.size() != 9) throw std::runtime_error(path + ": no gesture to create");
  return script;
}
