// keyquill-manual JOBFILE: formats the manual. The job file names the markup
// files in order ("markup PATH"), the manual to write ("doc PATH") and the
// folder for the sample sources ("samples DIR"); a file keeps the paths out
// of the 126-character command tail.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "payload/formatter/manual_appendices.hpp"
#include "payload/formatter/manual_layout.hpp"
#include "payload/formatter/manual_markup.hpp"
#include "payload/formatter/manual_samples.hpp"
#include "services.hpp"

namespace {

std::string whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int format(const std::string& job_path)
{
    std::vector<std::string> markup;
    std::string doc, samples;
    std::istringstream job(whole_file(job_path));
    std::string kind, path;
    while (job >> kind >> path) {
        if (kind == "markup") markup.push_back(path);
        else if (kind == "doc") doc = path;
        else if (kind == "samples") samples = path;
        else throw std::runtime_error("unknown job line: " + kind);
    }
    if (markup.empty() || doc.empty() || samples.empty())
        throw std::runtime_error("the job lacks markup, doc or samples");

    keyquill::manual::MarkupReader reader(keyquill::manual::appendix_generators());
    for (const std::string& file : markup) reader.read(whole_file(file), file);
    keyquill::manual::Document document = reader.finish();
    keyquill::manual::Manual manual = keyquill::manual::lay_out(document);

    std::ofstream out(doc, std::ios::binary);
    out << keyquill::manual::manual_bytes(manual);
    if (!out) throw std::runtime_error("cannot write " + doc);
    keyquill::manual::write_samples(document.samples, samples);
    std::printf("%s: %d pages, %zu samples\n", doc.c_str(), manual.pages, document.samples.size());
    return 0;
}

}  // namespace

extern "C" void program_main()
{
    const uint8_t* tail = sys::command_tail();
    std::string job(reinterpret_cast<const char*>(tail) + 1, tail[0]);
    size_t start = job.find_first_not_of(' ');
    job = start == std::string::npos ? "" : job.substr(start);
    try {
        if (job.empty()) throw std::runtime_error("usage: keyquill-manual JOBFILE");
        sys::exit(uint8_t(format(job)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keyquill-manual: %s\n", e.what());
        sys::exit(1);
    }
}
