// In-memory drives: files by full DOS path, directories, and a capacity
// per drive that a write may not pass.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "machine.hpp"

namespace machine {

struct DiskFile {
    std::vector<uint8_t> data;
    uint8_t attributes = 0;
    uint16_t time = 0, date = 0;
};

class Drives {
public:
    explicit Drives(const Scenario& s);

    // "c:foo.txt" -> "C:\\FOO.TXT" (relative names start in the current
    // directory); empty when the name cannot be a path.
    std::string full_path(const std::string& name) const;
    bool drive_exists(char letter) const;
    // The current directory of `letter` (upper case), as function 47h gives it.
    std::string current_directory(char letter) const;
    bool directory_exists(const std::string& full) const;  // of the file's folder
    bool is_directory(const std::string& full) const;
    std::shared_ptr<DiskFile> find(const std::string& full) const;
    void put(const std::string& full, std::shared_ptr<DiskFile> f);
    void erase(const std::string& full);
    uint32_t free_bytes(char letter) const;
    std::vector<File> list() const;

private:
    std::map<std::string, std::shared_ptr<DiskFile>> files_;
    std::set<std::string> directories_;
    std::map<char, uint32_t> capacity_;
    std::string current_directory_;  // of C:, as in Scenario
};

}  // namespace machine
