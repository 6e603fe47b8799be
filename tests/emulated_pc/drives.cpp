#include "drives.hpp"
#include <cctype>

namespace machine {

namespace {
std::string folder_of(const std::string& full)
{
    size_t slash = full.rfind('\\');
    return full.substr(0, slash);  // "C:" for the root
}
}  // namespace

Drives::Drives(const Scenario& s)
{
    for (char c : s.current_directory) current_directory_ += char(std::toupper(uint8_t(c)));
    for (const Drive& d : s.drives) capacity_[char(std::toupper(d.letter))] = d.capacity;
    for (const std::string& d : s.directories) {
        std::string full = full_path(d);
        for (std::string at = full; at.size() > 2; at = folder_of(at)) directories_.insert(at);
    }
    for (const File& f : s.files) {
        std::string full = full_path(f.path);
        for (std::string at = folder_of(full); at.size() > 2; at = folder_of(at)) directories_.insert(at);
        files_[full] = std::make_shared<DiskFile>(DiskFile{f.data, f.attributes, f.time, f.date});
    }
}

std::string Drives::full_path(const std::string& name) const
{
    std::string s;
    for (char c : name) s += char(std::toupper(uint8_t(c)));
    if (s.empty()) return "";
    std::string drive = "C:";
    if (s.size() >= 2 && s[1] == ':') {
        drive = s.substr(0, 2);
        s = s.substr(2);
    }
    if (s.empty() || s[0] != '\\') {
        std::string here = current_directory(drive[0]);
        s = (here.empty() ? "\\" : "\\" + here + "\\") + s;
    }
    // Drop "." parts and resolve "..", as DOS does for names it is given.
    std::vector<std::string> parts;
    size_t at = 1;
    while (at <= s.size()) {
        size_t end = s.find('\\', at);
        if (end == std::string::npos) end = s.size();
        std::string part = s.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            for (char c : part)
                if (uint8_t(c) < 0x20 || std::string_view("\"*+,/:;<=>?[]|").find(c) != std::string_view::npos)
                    return "";
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string full = drive;
    for (const std::string& p : parts) full += "\\" + p;
    if (parts.empty()) full += "\\";
    return full;
}

bool Drives::drive_exists(char letter) const { return capacity_.count(letter) != 0; }

std::string Drives::current_directory(char letter) const { return letter == 'C' ? current_directory_ : ""; }

bool Drives::directory_exists(const std::string& full) const
{
    std::string folder = folder_of(full);
    return drive_exists(full[0]) && (folder.size() == 2 || directories_.count(folder) != 0);
}

bool Drives::is_directory(const std::string& full) const { return directories_.count(full) != 0; }

std::shared_ptr<DiskFile> Drives::find(const std::string& full) const
{
    auto it = files_.find(full);
    return it == files_.end() ? nullptr : it->second;
}

void Drives::put(const std::string& full, std::shared_ptr<DiskFile> f) { files_[full] = std::move(f); }

void Drives::erase(const std::string& full) { files_.erase(full); }

uint32_t Drives::free_bytes(char letter) const
{
    auto it = capacity_.find(letter);
    if (it == capacity_.end()) return 0;
    uint64_t used = 0;
    for (const auto& [path, f] : files_)
        if (path[0] == letter) used += f->data.size();
    return used >= it->second ? 0 : uint32_t(it->second - used);
}

std::vector<File> Drives::list() const
{
    std::vector<File> all;
    for (const auto& [path, f] : files_) all.push_back(File{path, f->data, f->attributes, f->time, f->date});
    return all;
}

}  // namespace machine
