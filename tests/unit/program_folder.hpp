// A host program run as a shell runs it, in a scratch folder of its own:
// files put there and read back, the exit status or the signal that ended
// it, and what it wrote to standard output and standard error.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace program_folder {

namespace fs = std::filesystem;

inline const fs::path build_dir = fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path();

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Outcome {
    int status;  // -1 when a signal ended it
    int signal;  // 0 when it exited
    std::string out, err;
};

// The programs are $KEYQUILL and $KEYQUILL_COMPILER in the commands.
struct ProgramFolder : testing::Test {
    fs::path dir;
    std::string parent = "/tmp";  // where the scratch folder is made

    void SetUp() override
    {
        setenv("KEYQUILL", (build_dir / "bin" / "keyquill").c_str(), 1);
        setenv("KEYQUILL_COMPILER", (build_dir / "bin" / "keyquill-compiler").c_str(), 1);
        std::string pattern = parent + "/keyquill-files-XXXXXX";
        dir = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir); }

    void put(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::optional<std::string> file(const std::string& name)
    {
        if (!fs::exists(fs::symlink_status(dir / name))) return std::nullopt;
        return read_file(dir / name);
    }
    // The names in the folder but the run's own three.
    std::set<std::string> names()
    {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            std::string name = entry.path().filename().string();
            if (name != ".input" && name != ".out" && name != ".err") found.insert(name);
        }
        return found;
    }

    // `command` (shell text) in the folder, standard input from `input` (no
    // terminal), standard output and error captured unless it redirects them.
    Outcome run(const std::string& command, const std::string& input = "")
    {
        put(".input", input);
        std::string line = "cd '" + dir.string() + "' && { " + command + " ; } < .input > .out 2> .err";
        int status = std::system(line.c_str());
        // sh reports a child killed by a signal as 128 + the signal.
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        int signal = WIFSIGNALED(status) ? WTERMSIG(status) : code > 128 && code < 128 + 32 ? code - 128 : 0;
        return Outcome{signal ? -1 : code, signal, read_file(dir / ".out"), read_file(dir / ".err")};
    }
};

}  // namespace program_folder
