// Runs a built program as a child process in a folder of the test's choosing, with
// changes to its environment, standard output and standard error kept in files, and
// every wait bounded: a program still running at the end of its time is killed.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zorptest {

struct ProgramOptions {
    std::string folder;                    // the working folder; the test's own when empty
    std::vector<std::string> environment;  // "NAME=value" sets, "NAME" alone removes
    long fileSizeLimit = 0;                // bytes a file may grow to (0: no limit); writes past it fail
};

struct ProgramResult {
    bool ended = false;  // false: still running when the time was up, then killed
    int status = -1;     // exit status when it exited
    int signal = 0;      // the signal that ended it, if one did
    std::string out, err;
};

// A running child. The destructor kills one that was never waited for.
class Program {
  public:
    Program(const std::vector<std::string> &arguments, const ProgramOptions &options = {});
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    pid_t pid() const { return pid_; }
    ProgramResult Wait(std::chrono::milliseconds limit);

  private:
    pid_t pid_ = -1;
    std::string outputFolder_;
};

ProgramResult RunProgram(const std::vector<std::string> &arguments, const ProgramOptions &options,
                         std::chrono::milliseconds limit);

std::string ReadWholeFile(const std::string &path);

}  // namespace zorptest
