// Child processes for tests that run the built programs.
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace zorptest {

std::string ReadWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Program::Program(const std::vector<std::string> &arguments, const ProgramOptions &options) {
    char folder[] = "/tmp/zorp_program_XXXXXX";
    // Without a folder or an argument no child is started, and Wait then returns a default result.
    if (!mkdtemp(folder) || arguments.empty()) return;
    outputFolder_ = folder;
    const std::string out = outputFolder_ + "/stdout", err = outputFolder_ + "/stderr";
    std::vector<char *> argv;
    // These pointers stay valid in the child because arguments outlives the exec.
    for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    // The parent returns here. On a fork failure pid_ is negative and Wait returns at once.
    if (pid_ != 0) return;
    // The child: only calls that are safe after fork, then exec.
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(120);
    // outputFolder_ is an absolute path, so the chdir above does not move the capture files.
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFile < 0 || errFile < 0) _exit(121);
    dup2(outFile, STDOUT_FILENO);
    dup2(errFile, STDERR_FILENO);
    for (const std::string &entry : options.environment) {
        const size_t equals = entry.find('=');
        // An entry without '=' removes that variable, while "NAME=value" sets it.
        if (equals == std::string::npos)
            unsetenv(entry.c_str());
        else
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
    if (options.fileSizeLimit > 0) {
        // A write past the limit then fails with EFBIG, as on a full disk, instead of
        // ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(122);
}

Program::~Program() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaping the killed child leaves no zombie. pid_ is still positive only when Wait was
        // never called.
        waitpid(pid_, nullptr, 0);
    }
    if (!outputFolder_.empty()) std::system(("rm -rf '" + outputFolder_ + "'").c_str());
}

ProgramResult Program::Wait(std::chrono::milliseconds limit) {
    ProgramResult result;
    if (pid_ <= 0) return result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // This polls every 10 ms without blocking until the child ends or the deadline passes. On
    // timeout the child is killed, reaped, and ended stays false.
    for (;;) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            result.ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Clearing pid_ keeps the destructor from signalling a process id that the system may have
    // reused.
    pid_ = -1;
    // The exit status and the signal are filled in only when the child ended within the limit, and
    // only the one that matches how it ended.
    if (result.ended && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (result.ended && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    // The files are read only after the child is gone, so they hold all of its output.
    result.out = ReadWholeFile(outputFolder_ + "/stdout");
    result.err = ReadWholeFile(outputFolder_ + "/stderr");
    return result;
}

ProgramResult RunProgram(const std::vector<std::string> &arguments, const ProgramOptions &options,
                         std::chrono::milliseconds limit) {
    Program program(arguments, options);
    // The output folder is removed by Program's destructor only after Wait has read both files.
    return program.Wait(limit);
}

}  // namespace zorptest
