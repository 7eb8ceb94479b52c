#include "cli/CommandLine.h"

#include "cli/BatchRunner.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "cli/ThreadPool.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <map>
#include <ostream>

namespace fs = std::filesystem;

namespace {
constexpr int kUsageError = 2;

struct Settings {
    std::vector<std::string> files;
    unsigned jobs = ThreadPool::allCores();
    bool json = false;
    std::string out;
    bool inPlace = false;
    std::string to;
    double scale = 1.0;
};

// Where each file's result goes; a result two files would share fails the later one.
class OutputPlan {
public:
    OutputPlan(const Settings& settings, const char* extension) {
        std::map<std::string, std::string> owner;
        for (const std::string& file : settings.files) {
            fs::path target = settings.out.empty() ? fs::path(file) : fs::path(settings.out) / fs::path(file).filename();
            if (extension) target.replace_extension(extension);
            std::error_code error;
            const fs::path resolved = fs::weakly_canonical(target, error);
            const std::string key = (error ? fs::absolute(target) : resolved).lexically_normal().string();
            const auto [first, isNew] = owner.emplace(key, file);
            targets_[file] = {target.string(), isNew ? "" : first->second};
        }
    }

    BatchRunner::Job job(const std::function<FileReport(const std::string&, const std::string&)>& write) const {
        return [this, write](const std::string& file) {
            const Target& target = targets_.at(file);
            if (target.sharedWith.empty()) return write(file, target.path);
            FileReport report;
            report.file = file;
            report.fail(0, "its output " + target.path + " would replace that of " + target.sharedWith);
            return report;
        };
    }

private:
    struct Target {
        std::string path;
        std::string sharedWith;
    };
    std::map<std::string, Target> targets_;
};

void addFiles(CLI::App& command, Settings& settings) {
    command.add_option("files", settings.files, "BVH files")->required();
}

void addOut(CLI::App& command, Settings& settings, const char* help) {
    command.add_option("--out", settings.out, help);
}

CLI::App* addInfo(CLI::App& app, Settings& settings) {
    CLI::App* info = app.add_subcommand(
        "info", "Per file: joints, channels, frames, frame time, duration, figure height, units guess, root path length");
    addFiles(*info, settings);
    info->add_flag("--json", settings.json, "One JSON array of the files' facts, for machine reading");
    return info;
}

CLI::App* addCheck(CLI::App& app, Settings& settings) {
    CLI::App* check = app.add_subcommand(
        "check", "Lists what the reader refuses or warns about and what loads but is suspect, as file:line: message. "
                 "Exit status 0 clean, 1 warnings, 2 errors");
    addFiles(*check, settings);
    return check;
}

CLI::App* addNormalize(CLI::App& app, Settings& settings) {
    CLI::App* normalize =
        app.add_subcommand("normalize", "Rewrites each file in the editor's layout, as its Save writes it");
    addFiles(*normalize, settings);
    addOut(*normalize, settings, "Folder for the rewritten files (made if missing)");
    normalize->add_flag("--in-place", settings.inPlace, "Replace the files themselves")->excludes("--out");
    return normalize;
}

CLI::App* addConvert(CLI::App& app, Settings& settings) {
    CLI::App* convert = app.add_subcommand(
        "convert", "Writes each clip as binary glTF (.glb): a skinned figure with its animation");
    addFiles(*convert, settings);
    convert->add_option("--to", settings.to, "The format to write")->required()->check(CLI::IsMember({"glb"}));
    addOut(*convert, settings, "Folder for the written files (made if missing; default: beside each file)");
    convert->add_option("--scale", settings.scale, "Multiplies every length, e.g. 0.01 from centimetres to metres")
        ->check(CLI::PositiveNumber);
    return convert;
}

// The folder of --out exists afterwards, or the message says why not.
std::string prepareOut(const std::string& out) {
    if (out.empty()) return "";
    std::error_code error;
    fs::create_directories(out, error);
    if (!fs::is_directory(out)) return "--out: " + out + " is not a folder" + (error ? ": " + error.message() : "");
    return "";
}

class Run {
public:
    Run(const Settings& settings, std::ostream& out, std::ostream& err, bool terminal)
        : settings_(settings), out_(out), err_(err), progress_(err, terminal, settings.files.size()) {}

    BatchSummary batch(const BatchRunner::Job& job) {
        BatchRunner runner(settings_.jobs, progress_);
        return runner.run(settings_.files, job, [this](const FileReport& report) { print(report); });
    }

    void print(const FileReport& report) {
        for (const Finding& finding : report.findings) out_ << report.describe(finding) << '\n';
        if (settings_.json) {
            json_.push_back(report.json);
        } else {
            for (const std::string& line : report.lines) out_ << line << '\n';
        }
        out_.flush();
    }

    void finish(const BatchSummary& summary) {
        if (settings_.json) out_ << json_.dump(2) << std::endl;
        (settings_.json ? err_ : out_) << summary.text() << std::endl;
    }

private:
    const Settings& settings_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressLine progress_;
    nlohmann::json json_ = nlohmann::json::array();
};
}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Settings settings;
    CLI::App app("Checks, cleans and converts BVH motion-capture files, many at a time.", "kestrune-cli");
    app.add_option("-j,--jobs", settings.jobs, "Files worked on at the same time (default: every core)")
        ->check(CLI::PositiveNumber);
    app.require_subcommand(1);
    app.fallthrough();
    app.footer("Exit status: check gives 0 when every file is clean, 1 when some have only warnings, 2 when any has "
               "errors; the other subcommands give 0 unless a file failed (2). A failing file never stops the others.");
    CLI::App* info = addInfo(app, settings);
    CLI::App* check = addCheck(app, settings);
    CLI::App* normalize = addNormalize(app, settings);
    CLI::App* convert = addConvert(app, settings);
    try {
        app.parse(argc, argv);
        if (normalize->parsed() && settings.out.empty() && !settings.inPlace)
            throw CLI::ValidationError("normalize", "give --out DIR, or --in-place to replace the files");
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e, out, err);
        return status == 0 ? 0 : kUsageError;
    }
    if (const std::string problem = prepareOut(settings.out); !problem.empty()) {
        err << problem << std::endl;
        return kUsageError;
    }

    Run run(settings, out, err, errIsTerminal);
    BatchSummary summary;
    if (info->parsed()) summary = run.batch(infoFile);
    if (check->parsed()) summary = run.batch(checkFile);
    if (normalize->parsed()) {
        const OutputPlan plan(settings, nullptr);
        summary = run.batch(plan.job(normalizeFile));
    }
    if (convert->parsed()) {
        const OutputPlan plan(settings, ".glb");
        const double scale = settings.scale;
        summary = run.batch(plan.job(
            [scale](const std::string& file, const std::string& output) { return convertFile(file, output, scale); }));
    }
    run.finish(summary);
    if (summary.failed > 0) return 2;
    return check->parsed() && summary.warned > 0 ? 1 : 0;
}
