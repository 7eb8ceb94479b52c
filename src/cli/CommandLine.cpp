// The subcommands and options of kestrune-cli, the output plan and the batch run with its summary.
#include "cli/CommandLine.h"

#include "cli/BatchRunner.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "base/FrameText.h"
#include "base/TextUtils.h"
#include "base/ThreadPool.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>

namespace fs = std::filesystem;

namespace kestrune {

namespace {
// Turns the arguments into one batch run and an exit status. runCommandLine binds the options to a
// single Settings, parses, checks what the parser cannot, prepares the output folder and starts
// the batch of the chosen subcommand. Subcommands that write go through an OutputPlan, which
// settles each file's target before the first job starts. Run prints the reports and, for --json,
// gathers them until the end. Settings must be complete before the plan and Run are built, and all
// three must outlive the jobs, which reach them by reference or pointer.
constexpr int kUsageError = 2;

// The options write straight into these fields, so the object must stay in place while the app
// parses. A field whose option is not given keeps its default; an empty string stands for "not
// given".
struct Settings {
    std::vector<std::string> files;
    unsigned jobs = ThreadPool::allCores();
    bool json = false;
    std::string out;
    bool inPlace = false;
    // The format from convert's --to. Trim has a --to of its own, which goes to toFrame.
    std::string to;
    double scale = kScaleFromUnits;
    std::string fromFrame;
    std::string toFrame;
};

// Checks an option's text is a number of the kind named, above 0.
CLI::Validator positive(const char* kind, bool whole) {
    return CLI::Validator(
        [kind, whole](std::string& text) -> std::string {
            double value = 0.0;
            int count = 0;
            const bool read = whole ? readInteger(text, count) : readNumber(text, value);
            // The integer is copied over so that one test below serves both kinds.
            if (whole) value = count;
            // In CLI11 an empty string accepts the value and any other text is the error. "0" is
            // read but refused, as are inf and nan.
            if (read && std::isfinite(value) && value > 0.0) return "";
            return std::string("must be ") + kind + " above 0, not " + (text.empty() ? "nothing" : text) + ".";
        },
        std::string(kind) + " above 0");
}

// The subcommand the arguments name, or the first word that is no option.
std::string firstWord(int argc, const char* const* argv) {
    // Needed only for the message about an unknown subcommand, so it looks at the raw arguments
    // without the parser.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value after -j is no subcommand, so it is skipped too: "-j 4 foo" gives foo.
        // "--jobs=4" is one argument and is passed over as an option.
        if (arg == "-j" || arg == "--jobs") ++i;
        else if (arg.empty() || arg[0] != '-') return arg;
    }
    return "";
}

// The name by which a path's file is known, however the path spells it.
std::string pathKey(const fs::path& path) {
    std::error_code error;
    // Resolves links and dots in the part of the path that exists and accepts a missing rest, so a
    // target not yet written has a key as well. If that fails, the absolute path serves.
    const fs::path resolved = fs::weakly_canonical(path, error);
    return (error ? fs::absolute(path) : resolved).lexically_normal().string();
}

// Where each file's result goes; a result two files would share fails the
// later one. A file named again is worked on once.
class OutputPlan {
public:
    // A null extension keeps each file's own name; otherwise its extension is replaced.
    OutputPlan(const Settings& settings, const char* extension) {
        // From a target's key to the first file that claimed it.
        std::map<std::string, std::string> owner;
        for (const std::string& file : settings.files) {
            // Under --out only the file name is kept, so a/walk.bvh and b/walk.bvh both lead to
            // walk.bvh in that folder and the second one is refused.
            fs::path target = settings.out.empty() ? fs::path(file) : fs::path(settings.out) / fs::path(file).filename();
            if (extension) target.replace_extension(extension);
            const auto [first, isNew] = owner.emplace(pathKey(target), file);
            // The target is taken already. If the claimant is this same file, as with walk.bvh and
            // ./walk.bvh, this is a repeat; if it is another file, the two clash.
            if (!isNew && pathKey(file) == pathKey(first->second)) {
                repeats_.push_back(file);
                continue;
            }
            // A clashing file stays in the list, so that its failure is reported in its place
            // among the others.
            files_.push_back(file);
            targets_[file] = {target.string(), isNew ? "" : first->second};
        }
    }

    // The files to work on, each once, in the order given.
    const std::vector<std::string>& files() const { return files_; }
    // The later names of files named more than once.
    const std::vector<std::string>& repeats() const { return repeats_; }

    // The returned job keeps a pointer to this plan, so the plan must live until the batch is
    // over; write is copied into it.
    BatchRunner::Job job(const std::function<FileReport(const std::string&, const std::string&)>& write) const {
        return [this, write](const std::string& file) {
            // The map is only read here, so workers can look up their targets at the same time
            // without a lock.
            const Target& target = targets_.at(file);
            if (target.sharedWith.empty()) return write(file, target.path);
            FileReport report;
            report.file = file;
            report.fail(0, "its output " + target.path + " would replace that of " + target.sharedWith);
            return report;
        };
    }

private:
    // sharedWith names the file that claimed the target first and is empty when this file may
    // write it.
    struct Target {
        std::string path;
        std::string sharedWith;
    };
    std::map<std::string, Target> targets_;
    std::vector<std::string> files_;
    std::vector<std::string> repeats_;
};

void addFiles(CLI::App& command, Settings& settings) {
    command.add_option("files", settings.files, "BVH files")->required();
}

void addOut(CLI::App& command, Settings& settings, const char* help) {
    command.add_option("--out", settings.out, help);
}

// Where normalize and trim write: a folder, or the files themselves.
void addOutOrInPlace(CLI::App& command, Settings& settings, const char* outHelp) {
    // --out has to be added first, because excludes() below looks it up by name among the options
    // already there.
    addOut(command, settings, outHelp);
    command.add_flag("--in-place", settings.inPlace, "Replace the files themselves")->excludes("--out");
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
    addOutOrInPlace(*normalize, settings, "Folder for the rewritten files (made if missing)");
    return normalize;
}

CLI::App* addTrim(CLI::App& app, Settings& settings) {
    CLI::App* trim = app.add_subcommand(
        "trim", "Keeps frames --from through --to of each file (both included; frame numbers from 0, or times "
                "such as 2.5s), written as normalize writes them");
    addFiles(*trim, settings);
    // Both limits stay text, because a time can become a frame number only once a file's frame
    // time is known.
    trim->add_option("--from", settings.fromFrame, "The first frame kept")->required();
    trim->add_option("--to", settings.toFrame, "The last frame kept")->required();
    addOutOrInPlace(*trim, settings, "Folder for the trimmed files (made if missing)");
    return trim;
}

CLI::App* addConvert(CLI::App& app, Settings& settings) {
    CLI::App* convert = app.add_subcommand(
        "convert", "Writes each clip as binary glTF (.glb): a skinned figure with its animation");
    addFiles(*convert, settings);
    // glb is the one value accepted, so settings.to is not looked at again after parsing.
    convert->add_option("--to", settings.to, "The format to write")->required()->check(CLI::IsMember({"glb"}));
    addOut(*convert, settings, "Folder for the written files (made if missing; default: beside each file)");
    convert
        ->add_option("--scale", settings.scale,
                     "Multiplies every length, e.g. 0.01 from centimetres to metres (default: from the units guess, "
                     "cm 0.01, inches 0.0254, m 1)")
        ->check(positive("a finite number", false));
    return convert;
}

// The folder of --out exists afterwards, or the message says why not.
std::string prepareOut(const std::string& out) {
    if (out.empty()) return "";
    std::error_code error;
    // The result is not used, since it is also false for a folder that was there before; the test
    // below decides. A plain file of that name fails it.
    fs::create_directories(out, error);
    if (!fs::is_directory(out)) return "--out: " + out + " is not a folder" + (error ? ": " + error.message() : "");
    return "";
}

// print() takes no lock of its own: BatchRunner calls it under its mutex, and the warnings about
// repeats are printed only after the runner has returned.
class Run {
public:
    Run(const Settings& settings, std::ostream& out, std::ostream& err, bool terminal)
        : settings_(settings), out_(out), err_(err), progress_(err, terminal, settings.files.size()) {}

    BatchSummary batch(const BatchRunner::Job& job) { return batch(settings_.files, job); }

    // The plan's files, then a warning for each file it names again.
    BatchSummary batch(const OutputPlan& plan, const BatchRunner::Job& job) {
        // Each repeat is counted as warned, so the total matches the files named: a, a and b give
        // "3 files: 2 ok, 1 warned, 0 failed" when both jobs succeed.
        BatchSummary summary = batch(plan.files(), job);
        for (const std::string& file : plan.repeats()) {
            FileReport report;
            report.file = file;
            report.warn(0, "named more than once: done once");
            print(report);
            summary.count(report.status());
        }
        return summary;
    }

    BatchSummary batch(const std::vector<std::string>& files, const BatchRunner::Job& job) {
        BatchRunner runner(settings_.jobs, progress_);
        return runner.run(files, job, [this](const FileReport& report) { print(report); });
    }

    void print(const FileReport& report) {
        // With --json, out_ must hold nothing but the array, so findings go to err_ and the
        // reports are kept for finish().
        if (settings_.json) {
            printFindings(report, err_);
            json_.push_back(withFindings(report));
        } else {
            printFindings(report, out_);
            for (const std::string& line : report.lines) out_ << line << '\n';
        }
        // Flushed after each report, so results show while the batch is still running.
        out_.flush();
    }

    // Call once, after the batch: the JSON array is written whole here, and with --json the
    // summary goes to err_ to keep out_ parseable.
    void finish(const BatchSummary& summary) {
        if (settings_.json) out_ << json_.dump(2) << std::endl;
        (settings_.json ? err_ : out_) << summary.text() << std::endl;
    }

private:
    static void printFindings(const FileReport& report, std::ostream& to) {
        for (const Finding& finding : report.findings) to << report.describe(finding) << '\n';
        to.flush();
    }

    static nlohmann::json withFindings(const FileReport& report) {
        // Works on a copy. If the report's JSON is null, the assignment below turns it into an
        // object.
        nlohmann::json json = report.json;
        // Set before the loop, so a file without findings has an empty array instead of no key.
        json["findings"] = nlohmann::json::array();
        for (const Finding& f : report.findings) {
            json["findings"].push_back(
                {{"line", f.line}, {"severity", f.error ? "error" : "warning"}, {"message", f.message}});
        }
        return json;
    }

    const Settings& settings_;
    std::ostream& out_;
    std::ostream& err_;
    ProgressLine progress_;
    // Starts as an array, because a default json value would be dumped as null if nothing were
    // added.
    nlohmann::json json_ = nlohmann::json::array();
};
}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Settings settings;
    CLI::App app("Checks, cleans, trims and converts BVH motion-capture files, many at a time.", "kestrune-cli");
    app.add_option("-j,--jobs", settings.jobs, "Files worked on at the same time (default: every core)")
        ->check(positive("a whole number", true));
    app.set_version_flag("--version", "kestrune-cli " KESTRUNE_VERSION);
    // Exactly one subcommand is parsed, so just one of the batches below runs.
    app.require_subcommand(1);
    // Lets the app's options follow the subcommand, as in "info a.bvh -j 4". Subcommands take this
    // setting over when they are created, so it comes before they are added.
    app.fallthrough();
    app.footer("Exit status: check gives 0 when every file is clean, 1 when some have only warnings, 2 when any has "
               "errors; the other subcommands give 0 unless a file failed (2). A failing file never stops the others.");
    CLI::App* info = addInfo(app, settings);
    CLI::App* check = addCheck(app, settings);
    CLI::App* normalize = addNormalize(app, settings);
    CLI::App* trim = addTrim(app, settings);
    CLI::App* convert = addConvert(app, settings);
    try {
        app.parse(argc, argv);
        // Thrown inside the try, so these errors are shown and end like the parser's own.
        // Replacing the files has to be asked for: with neither --out nor --in-place, normalize
        // and trim refuse to start.
        for (const CLI::App* rewrite : {normalize, trim})
            if (rewrite->parsed() && settings.out.empty() && !settings.inPlace)
                throw CLI::ValidationError(rewrite->get_name(), "give --out DIR, or --in-place to replace the files");
        // Only whether the text can be read matters here, so 1.0 just fills the second argument;
        // trimFile gets the text itself for each file.
        for (const std::string* frame : {&settings.fromFrame, &settings.toFrame})
            if (trim->parsed() && !frameFromText(*frame, 1.0))
                throw CLI::ValidationError("trim", *frame + " is not a frame number or a time in seconds (such as 2.5s)");
    } catch (const CLI::ParseError& e) {
        // If the first word names no subcommand, that is told in place of the parser's message; a
        // known one, or no word at all, goes on to app.exit.
        if (const std::string word = firstWord(argc, argv); !word.empty() && app.get_subcommands([&](CLI::App* command) {
                                                                       return command->get_name() == word;
                                                                   }).empty()) {
            err << "kestrune-cli: unknown subcommand " << word << " (info, check, normalize, convert or trim; see --help)"
                << std::endl;
            return kUsageError;
        }
        // --help and --version arrive here as exceptions too and give 0; other parse errors have
        // codes of their own, which all become kUsageError.
        const int status = app.exit(e, out, err);
        return status == 0 ? 0 : kUsageError;
    }
    // Done before the batch, so a folder that cannot be made stops the run before any file is
    // read.
    if (const std::string problem = prepareOut(settings.out); !problem.empty()) {
        err << problem << std::endl;
        return kUsageError;
    }

    Run run(settings, out, err, errIsTerminal);
    BatchSummary summary;
    if (info->parsed()) summary = run.batch(infoFile);
    if (check->parsed()) summary = run.batch(checkFile);
    if (normalize->parsed()) {
        // No extension is passed, so each target keeps the file's name; without --out it is the
        // file itself.
        const OutputPlan plan(settings, nullptr);
        summary = run.batch(plan, plan.job(normalizeFile));
    }
    if (trim->parsed()) {
        const OutputPlan plan(settings, nullptr);
        // settings may be captured by reference, since the batch ends within this statement.
        summary = run.batch(plan, plan.job([&settings](const std::string& file, const std::string& output) {
            return trimFile(file, output, settings.fromFrame, settings.toFrame);
        }));
    }
    if (convert->parsed()) {
        // With the extension replaced, inputs that differ only in theirs, such as walk.bvh and
        // walk.txt, share walk.glb, and the later one fails.
        const OutputPlan plan(settings, ".glb");
        const double scale = settings.scale;
        summary = run.batch(plan, plan.job(
            [scale](const std::string& file, const std::string& output) { return convertFile(file, output, scale); }));
    }
    run.finish(summary);
    // A failure outweighs warnings: 1 failed and 3 warned give 2. Warnings alone give 1 for check
    // and 0 for the other subcommands.
    if (summary.failed > 0) return 2;
    return check->parsed() && summary.warned > 0 ? 1 : 0;
}

}  // namespace kestrune
