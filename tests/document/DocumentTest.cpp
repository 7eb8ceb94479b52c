// The document without a view: load, frame clamping, undo and redo, saving and its questions.
#include "document/Document.h"

#include "base/ErrorReport.h"

#include "GlbModel.h"
#include "OutputCapture.h"
#include "PosePositions.h"
#include "SameBits.h"
#include "SharedData.h"
#include "TestFiles.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

// Root frame f stands at (3 f, 20, f): a straight walk under a figure 8.21 tall.
std::string walkText(int frames) {
    // Each frame line holds nine values, three for the root position and six zeros, so frame 3
    // reads "9 20 3 0 0 0 0 0 0". The values are whole numbers, which lets the tests compare
    // positions exactly.
    std::ostringstream motion;
    motion << "MOTION\nFrames: " << frames << "\nFrame Time: 0.04\n";
    for (int f = 0; f < frames; ++f) motion << 3 * f << " 20 " << f << " 0 0 0 0 0 0\n";
    return twoJointClip("", motion.str());
}

// Reads the root of every frame as the figure gives it now, so a copy taken before a command can
// be compared with one taken after it.
std::vector<Vector3> roots(const Document& document) {
    std::vector<Vector3> positions;
    for (int f = 0; f < document.figure().numFrames; ++f)
        positions.push_back(document.figure().getRootPosition(f));
    return positions;
}

// The first line where two texts differ, with its number; empty when they are the same.
std::string firstDifferingLine(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int n = 1;; ++n) {
        // Both texts are read in each round before either result is looked at, so a text that
        // merely ends early counts as a difference even when all its lines match.
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) return "";
        if (moreLeft != moreRight || l != r) return "line " + std::to_string(n) + ": " + l + "\n against: " + r;
    }
}

// Every number of the frame lines, read with the C library alone.
std::vector<double> motionValues(const std::string& text) {
    // Skips to the line after "Frame Time:", so the frame time itself is not among the values. The
    // text must hold that header.
    const std::size_t time = text.find("Frame Time:");
    std::istringstream in(text.substr(text.find('\n', time) + 1));
    std::vector<double> values;
    for (std::string token; in >> token;) values.push_back(std::strtod(token.c_str(), nullptr));
    return values;
}

// Each test gets its own document, temporary folder and recorded dialogs. Questions are answered
// at once and kept in order, so a test can check both what was asked and that nothing was asked.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The callbacks are given in the member order of Dialogs. The question about rewriting in
        // place is not among them and stays unset; the test that needs it installs a set of its
        // own.
        document.setDialogs({[this](const std::string& question) {
                                 questions.push_back(question);
                                 return UnsavedEditsChoice::Save;
                             },
                             [](const std::string&) { return true; },
                             [this](const std::string& message) { alerts.push_back(message); },
                             [this](const std::string& question) {
                                 questions.push_back(question);
                                 return changedAnswer;
                             }});
        document.setEditListener([this] { ++changes; });
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes the file anew before loading it, so calling this again with the same name also undoes
    // whatever a test did to the file on disk.
    bool load(const std::string& name, int frames) {
        OutputCapture quiet;
        return document.load(writeFile(dir / name, walkText(frames)));
    }

    // Drags the second path point sideways and lets it go.
    void movePoint() {
        // The light is the first control point, so index 1 is the first path point and index 2 the
        // second. The move is relative to where the point stands, so repeated calls add up and
        // each makes a new edit.
        ControlPoint& point = *std::next(document.controlPoints().begin(), 2);
        point.setPosition(point.getX() + 40, point.getY(), point.getZ() - 25);
        document.commitPointMoves();
    }

    Document document;
    std::filesystem::path dir = makeTempDir("document");
    std::vector<std::string> questions;
    std::vector<std::string> alerts;
    // Cancel is the answer unless a test sets another, so a save that asks unexpectedly writes
    // nothing.
    ChangedFileChoice changedAnswer = ChangedFileChoice::Cancel;
    int changes = 0;
};

TEST_F(DocumentTest, ALoadSamplesThePathFromTheRootAndStartsACleanHistory) {
    ASSERT_TRUE(load("walk.bvh", 30));
    EXPECT_EQ(document.figure().numFrames, 30);
    // Every third frame, and the last.
    EXPECT_EQ(document.pathEdit().numPoints(), 11);
    EXPECT_EQ(document.controlPoints().size(), 12u) << "the light and the path's points";
    EXPECT_EQ(document.controlPoints().front().getKind(), ControlPoint::LightPoint);
    EXPECT_EQ(document.nextPointName(), 14);
    EXPECT_EQ(document.pathEdit().point(1).getPosition().x, 9) << "sampled at frame 3";
    EXPECT_DOUBLE_EQ(document.sceneSize(), 8.21);
    EXPECT_DOUBLE_EQ(document.figure().jointRadius, 0.02 * 8.21);
    // The loaded state itself counts as a step, so a history of one step has nothing to undo.
    EXPECT_EQ(document.editHistory().numSteps(), 1u);
    EXPECT_FALSE(document.hasUnsavedEdits());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(document.statusText(), "Frame 0 of 30  (0.000 s)");
}

TEST_F(DocumentTest, AFailedLoadKeepsTheClipAndSaysWhy) {
    ASSERT_TRUE(load("walk.bvh", 30));
    // The edit comes first so the test can tell a kept clip from one that was quietly read again:
    // the failed load must leave the edited motion and its unsaved state.
    movePoint();
    const std::vector<Vector3> edited = roots(document);
    OutputCapture out;
    // Calls the document directly, because the fixture's load() would create the file first.
    EXPECT_FALSE(document.load((dir / "missing.bvh").string()));
    EXPECT_NE(out.text().find("GSceneWindow::readBVHFile()"), std::string::npos);
    ASSERT_EQ(alerts.size(), 1u);
    // A match of rfind at position 0 is a prefix test; the wording after the colon is left open
    // here.
    EXPECT_EQ(alerts[0].rfind("Could not load \"missing.bvh\": ", 0), 0u) << alerts[0];
    EXPECT_TRUE(sameBits(roots(document), edited));
    EXPECT_TRUE(document.hasUnsavedEdits());
}

// The system's reason comes first, then what the save could not do.
TEST_F(DocumentTest, AFailedSaveGivesTheSystemsReasonOnTheFirstLine) {
    ASSERT_TRUE(load("walk.bvh", 30));
    OutputCapture out;
    // A name no file system takes: nothing about the place explains it, the system does.
    const std::string name(300, 'n');
    document.saveAs((dir / (name + ".bvh")).string());
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Could not save \"" + name + ".bvh\": File name too long\n" +
                             errorMessage(kCodeCannotOpenOutput));
    EXPECT_NE(out.text().find("': File name too long <<"), std::string::npos) << out.text();
}

// Another program's version of the file is never overwritten unasked: a new
// file put in its place, or the same file rewritten to the same size within
// the clock's granularity. The user's answer decides.
TEST_F(DocumentTest, SaveAsksBeforeOverwritingAFileChangedOnDisk) {
    const std::string clip = (dir / "walk.bvh").string();
    const std::string other = walkText(12);
    // The last "0." is the one in the frame time, since the frame lines hold whole numbers only.
    // It turns 0.04 into 1.04, one character for another, so the length stays the same.
    const std::string sameSize = [&] {
        std::string text = walkText(30);
        text[text.rfind("0.")] = '1';
        return text;
    }();
    // The answer matters only where a question is asked: the "removed" and "none" rows carry
    // Cancel and are still written. A removed file leaves nothing to overwrite.
    const struct {
        const char* change;
        ChangedFileChoice answer;
        bool asked, written, saveAsWanted;
    } rows[] = {{"replaced", ChangedFileChoice::Cancel, true, false, false},
                {"replaced", ChangedFileChoice::Overwrite, true, true, false},
                {"replaced", ChangedFileChoice::SaveAs, true, false, true},
                {"rewritten", ChangedFileChoice::Cancel, true, false, false},
                {"removed", ChangedFileChoice::Cancel, false, true, false},
                {"none", ChangedFileChoice::Cancel, false, true, false}};
    for (const auto& row : rows) {
        // Reloading writes walk.bvh afresh and starts a clean history, so no row inherits the file
        // or the edits of the one before.
        ASSERT_TRUE(load("walk.bvh", 30));
        movePoint();
        const std::string change = row.change;
        if (change == "replaced") {
            // The other clip is written beside the file and then renamed over it, so walk.bvh
            // becomes a different file, not the same one with new contents.
            writeFile(dir / "elsewhere.bvh", other);
            std::filesystem::rename(dir / "elsewhere.bvh", clip);
        }
        if (change == "rewritten") {  // with the time put back, as a coarse clock leaves it
            // Without equal sizes the row would only show that a change of length is noticed.
            ASSERT_EQ(sameSize.size(), readWholeFile(clip).size());
            const auto modified = std::filesystem::last_write_time(clip);
            // Opening for both reading and writing keeps the existing file and overwrites it from
            // its first byte. The temporary stream is closed at the end of the statement, so the
            // time set next is not disturbed by a late write.
            std::ofstream(clip, std::ios::in | std::ios::out | std::ios::binary) << sameSize;
            std::filesystem::last_write_time(clip, modified);
        }
        if (change == "removed") std::filesystem::remove(clip);
        const std::string before = std::filesystem::exists(clip) ? readWholeFile(clip) : "";
        questions.clear();
        changedAnswer = row.answer;
        OutputCapture out;
        // save() returns false only when the user wants another name. Cancel returns true although
        // nothing was written, so the result does not tell whether the file was saved.
        EXPECT_EQ(document.save(), !row.saveAsWanted) << change;
        EXPECT_EQ(questions.size(), row.asked ? 1u : 0u) << change;
        if (row.asked) {
            EXPECT_EQ(questions[0], "\"walk.bvh\" was changed by another program since it was loaded or saved.\n"
                                    "Overwrite it with this clip, or save the clip under another name?");
        }
        EXPECT_EQ(out.text().find("was successful!") != std::string::npos, row.written) << change;
        EXPECT_EQ(document.hasUnsavedEdits(), !row.written) << change;
        // A save that was turned down must leave the other program's text byte for byte.
        if (!row.written) {
            EXPECT_EQ(readWholeFile(clip), before) << change;
        }
    }
    // A save of its own is no change: the next save asks nothing.
    movePoint();
    // The loop's last row ended in a save by this document, and that is the file this save finds.
    questions.clear();
    OutputCapture out;
    document.save();
    EXPECT_TRUE(questions.empty());
}

// A file the user may write in a folder that takes no new file (mode 0555,
// binding on a user): Save (and Save As onto it) asks, naming the backup;
// yes rewrites the file once its old text is in the backup, no writes
// nothing. Without that question the save fails, naming the folder.
TEST_F(DocumentTest, SaveInAFolderThatTakesNoNewFileAsksToRewriteItKeepingABackup) {
    namespace fs = std::filesystem;
    // The backups go below XDG_STATE_HOME, so it points at a temporary folder before any save,
    // which keeps the test out of the user's own state folder. The variable holds for the whole
    // process and is unset at the end.
    const fs::path state = makeTempDir("state");
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    const fs::path backups = state / "kestrune" / "backups";
    ASSERT_TRUE(load("walk.bvh", 30));
    const std::string clip = (dir / "walk.bvh").string();
    const std::string loaded = readWholeFile(clip);
    const struct {
        const char* answer;
        bool asked, written, saveAs;
    } rows[] = {{"none", false, false, false},
                {"no", true, false, false},
                {"yes", true, true, false},
                {"yes", true, true, true}};
    for (const auto& row : rows) {
        const std::string answer = row.answer;
        // Every row needs an edit of its own, since a row that saved leaves none pending.
        movePoint();
        // Root is not held back by mode bits, so the part that relies on mode 0555 runs through
        // this helper, which is given both folders the save touches. Checks on the document stay
        // inside the call; those after it look only at the disk.
        runWherePermissionsBind({dir, state}, [&] {
            ::chmod(dir.c_str(), 0555);
            // This set replaces the fixture's callbacks completely, so the alert has to be wired
            // up again.
            Dialogs dialogs;
            dialogs.alert = [this](const std::string& message) { alerts.push_back(message); };
            dialogs.confirmReplace = [](const std::string&) { return true; };
            // For "none" the callback stays empty: the document has no way to ask, and the save
            // must fail with an alert instead.
            if (answer != "none") {
                dialogs.confirmRewriteInPlace = [&](const std::string& question) {
                    questions.push_back(question);
                    return answer == "yes";
                };
            }
            document.setDialogs(dialogs);
            questions.clear();
            alerts.clear();
            OutputCapture out;
            if (row.saveAs) {
                document.saveAs(clip);
            } else {
                document.save();
            }
            ::chmod(dir.c_str(), 0755);
            // The folder is writable again before the first ASSERT, which may leave the lambda
            // early. Left at 0555, it would keep TearDown from removing the files in it.
            const std::string said = out.text();

            ASSERT_EQ(questions.size(), row.asked ? 1u : 0u) << answer;
            // Only the start of the question is fixed, since the backup's name goes on after
            // "walk.bvh." with a part the test does not know.
            const std::string asked = "The folder " + dir.string() +
                                      " takes no new file, so \"walk.bvh\" cannot be replaced whole as usual.\n"
                                      "Rewrite it in place? Its old text is kept first in\n" +
                                      (backups / "walk.bvh.").string();
            if (row.asked) {
                EXPECT_EQ(questions[0].rfind(asked, 0), 0u) << questions[0];
            }
            // The question's last line is the backup's full path. Cutting it out there lets the
            // next check demand that the save reports the very path the user agreed to.
            const std::string backup = row.asked ? questions[0].substr(questions[0].rfind('\n') + 1) : "";
            EXPECT_EQ(said.find("** The old text of " + clip + " is kept in " + backup + "\n") != std::string::npos,
                      row.written)
                << said;
            EXPECT_EQ(said.find("was successful!") != std::string::npos, row.written) << said;
            EXPECT_EQ(document.hasUnsavedEdits(), !row.written) << answer;
            if (answer == "none") {
                EXPECT_EQ(alerts, std::vector<std::string>{"Could not save \"walk.bvh\": Permission denied (no new file "
                                                           "may be made in the folder " + dir.string() + ")\n" +
                                                           errorMessage(kCodeCannotOpenOutput)});
            }
        });
        EXPECT_EQ(readWholeFile(clip) != loaded, row.written) << answer;
        // Existence is tested first because is_empty throws when the folder is missing, as it may
        // be in rows that write nothing.
        const bool backedUp = fs::exists(backups) && !fs::is_empty(backups);
        EXPECT_EQ(backedUp, row.written) << answer;
        if (backedUp) {
            EXPECT_EQ(readWholeFile(fs::directory_iterator(backups)->path()), loaded);
        }
        fs::remove_all(backups);
        // Puts the loaded text back so the next row's backup can again be compared with it.
        // Truncating matters because the edited text may be longer and would leave its tail
        // behind.
        std::ofstream(clip, std::ios::in | std::ios::out | std::ios::trunc | std::ios::binary) << loaded;
    }
    ::unsetenv("XDG_STATE_HOME");
}

TEST_F(DocumentTest, TheCurrentFrameStaysWithinTheClip) {
    document.setCurrentFrame(5);
    EXPECT_EQ(document.currentFrame(), 0) << "no clip, no frame but the first";
    ASSERT_TRUE(load("walk.bvh", 30));
    const struct {
        int asked, shown;
    } rows[] = {{12, 12}, {29, 29}, {30, 29}, {1000, 29}, {-3, 0}};
    // With 30 frames the last index is 29, so 30 and 1000 both end there, and -3 goes up to 0.
    for (const auto& row : rows) {
        document.setCurrentFrame(row.asked);
        EXPECT_EQ(document.currentFrame(), row.shown) << row.asked;
    }
    // Frame 25 at 0.04 s a frame is 1.000 s. It also lies beyond the eight frames of the next
    // clip, so keeping it across that load would leave the range.
    document.setCurrentFrame(25);
    EXPECT_EQ(document.statusText(), "Frame 25 of 30  (1.000 s)");
    ASSERT_TRUE(load("short.bvh", 8));
    EXPECT_EQ(document.currentFrame(), 0) << "a new clip starts at its first frame";
}

TEST_F(DocumentTest, EditsUndoAndRedoToTheMotionDrawnBefore) {
    ASSERT_TRUE(load("walk.bvh", 30));
    const std::vector<Vector3> loaded = roots(document);
    movePoint();
    const std::vector<Vector3> moved = roots(document);
    // Stops here if the drag had no effect, since the undo checks below would then pass without
    // proving anything.
    ASSERT_FALSE(sameBits(moved, loaded)) << "the drag moved nothing";
    document.setAdjustRotation(false);
    // The three steps are the loaded state, the drag and the rotation setting. Two undos therefore
    // succeed and a third returns false.
    EXPECT_EQ(document.editHistory().numSteps(), 3u);

    EXPECT_TRUE(document.undo());
    EXPECT_TRUE(document.figure().adjustRotation);
    EXPECT_TRUE(document.undo());
    EXPECT_TRUE(sameBits(roots(document), loaded));
    // Stepping back to the loaded state makes the clip clean again, and the redo below makes it
    // unsaved: the state depends on the place in the history, not on whether an edit was ever
    // made.
    EXPECT_FALSE(document.hasUnsavedEdits());
    EXPECT_FALSE(document.undo());
    EXPECT_TRUE(document.redo());
    EXPECT_TRUE(sameBits(roots(document), moved));
    EXPECT_TRUE(document.hasUnsavedEdits());
}

TEST_F(DocumentTest, ARebuiltPathGoesBackWithItsSetting) {
    ASSERT_TRUE(load("walk.bvh", 30));
    {
        OutputCapture quiet;
        document.setNumControlPoints(5);
    }
    // Frames 0, 7, 14, 21 and 28 are the five asked for, and frame 29 makes six. The setting
    // leaves out the last frame's point, just as 10 gave 11.
    EXPECT_EQ(document.pathEdit().numPoints(), 6) << "every seventh frame, and the last";
    EXPECT_TRUE(document.hasUnsavedEdits());
    // One undo must bring back the setting and the points together; either one alone would leave
    // them disagreeing.
    EXPECT_TRUE(document.undo());
    EXPECT_EQ(document.numControlPoints(), 10);
    EXPECT_EQ(document.pathEdit().numPoints(), 11);
}

TEST_F(DocumentTest, SavingClearsTheUnsavedStateAndWritesTheMotionAsDrawn) {
    ASSERT_TRUE(load("walk.bvh", 30));
    movePoint();
    const std::vector<Vector3> edited = roots(document);
    const std::string copy = (dir / "copy.bvh").string();
    {
        OutputCapture out;
        document.saveAs(copy);
        EXPECT_EQ(out.text(), "Writing to Filename: " + copy + " was successful!\n");
    }
    EXPECT_FALSE(document.hasUnsavedEdits());
    EXPECT_EQ(document.figure().fileName, copy) << "the clip is now the file saved";
    Document reloaded;
    {
        OutputCapture quiet;
        ASSERT_TRUE(reloaded.load(copy));
    }
    // The positions have passed through decimal text, so they are compared within a tolerance and
    // not bit for bit.
    for (int f = 0; f < 30; ++f)
        EXPECT_NEAR(reloaded.figure().getRootPosition(f).minus(edited[f]).length(), 0, 1e-4) << f;

    // An undo after the save is an unsaved edit; the question before dropping
    // it saves it here.
    EXPECT_TRUE(document.undo());
    // The motion is again the one first loaded, but copy.bvh holds the edited one, so the clip
    // counts as unsaved.
    EXPECT_TRUE(document.hasUnsavedEdits());
    {
        OutputCapture quiet;
        // The fixture answers Save, so this writes copy.bvh and returns true. The word passed in
        // ends the question.
        EXPECT_TRUE(document.settleUnsavedEdits("quitting"));
    }
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "\"copy.bvh\" has edits that are not saved.\nSave them before quitting?");
    EXPECT_FALSE(document.hasUnsavedEdits());
}

// A clip saved without an edit keeps every value it was loaded with: the
// re-lay along its own path may not show as last-digit changes in the file.
TEST_F(DocumentTest, SavingAnUneditedCaptureWritesTheValuesItWasLoadedWith) {
    for (const char* name : {"cmu_131_01.bvh", "cmu_scaled_131_01.bvh", "figure8_walk.bvh"}) {
        SCOPED_TRACE(name);
        const std::string source = sharedBvh(name);
        // Missing captures fail the test only where they are required; elsewhere the name is
        // skipped.
        ASSERT_FALSE(source.empty() && sharedBvhRequired()) << "shared captures not found";
        if (source.empty()) continue;
        const std::string plain = (dir / "plain.bvh").string();
        const std::string saved = (dir / "saved.bvh").string();
        BVHFigure figure;
        {
            OutputCapture quiet;
            // The plain copy goes through the figure alone, so any difference from the saved file
            // comes from what the document does around reading and writing.
            ASSERT_EQ(figure.readFile(source), 0);
            ASSERT_EQ(figure.writeFile(plain), 0);
            ASSERT_TRUE(document.load(source));
            document.saveAs(saved);
        }
        EXPECT_EQ(firstDifferingLine(readWholeFile(saved), readWholeFile(plain)), "");
        // And apart from the project's reader and writer: every number after
        // "Frame Time:" reads back as the very double the capture holds.
        EXPECT_TRUE(motionValues(readWholeFile(saved)) == motionValues(readWholeFile(source)));
    }
}

TEST_F(DocumentTest, SaveAfterSaveAsWritesTheNewFileAndAnExportChangesNeither) {
    ASSERT_TRUE(load("walk.bvh", 30));
    const std::string original = readWholeFile(dir / "walk.bvh");
    const std::string copy = (dir / "copy.bvh").string();
    OutputCapture quiet;
    // The drag must come after this save, so that copy.bvh is out of date when the plain save
    // below is tested.
    document.saveAs(copy);
    movePoint();
    const std::string glb = (dir / "walk.glb").string();
    document.saveAs(glb);
    // A binary glTF file starts with these four bytes, so the name's ending chose the export and
    // not BVH text.
    EXPECT_EQ(readWholeFile(glb).substr(0, 4), "glTF");
    EXPECT_EQ(document.figure().fileName, copy) << "an export is no save";
    EXPECT_TRUE(document.hasUnsavedEdits());
    const std::string beforeSave = readWholeFile(copy);
    document.save();
    EXPECT_FALSE(document.hasUnsavedEdits());
    EXPECT_NE(readWholeFile(copy), beforeSave);
    EXPECT_EQ(readWholeFile(dir / "walk.bvh"), original) << "the file first loaded is left alone";
    EXPECT_TRUE(alerts.empty());
}

TEST_F(DocumentTest, FailedLoadsAndSavesNameTheirRealReason) {
    OutputCapture quiet;
    document.save();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Could not save: No file read in. Can't write output file.");
    ASSERT_TRUE(load("walk.bvh", 30));
    std::filesystem::create_directory(dir / "folder");
    // The commands run in the loop, not while the table is built, so each starts with the alerts
    // cleared. Both file formats must name the missing folder in the same words.
    const struct {
        std::function<void()> command;
        std::string alert;
    } rows[] = {
        {[&] { document.load((dir / "folder").string()); }, "Could not load \"folder\": it is a folder, not a file."},
        {[&] { document.load((dir / "none.bvh").string()); }, "Could not load \"none.bvh\": File does not exist."},
        {[&] { document.saveAs((dir / "missing" / "out.bvh").string()); },
         "Could not save \"out.bvh\": the folder " + (dir / "missing").string() + " does not exist."},
        {[&] { document.saveAs((dir / "missing" / "out.glb").string()); },
         "Could not save \"out.glb\": the folder " + (dir / "missing").string() + " does not exist."},
    };
    for (const auto& row : rows) {
        alerts.clear();
        row.command();
        ASSERT_EQ(alerts.size(), 1u) << row.alert;
        EXPECT_EQ(alerts[0], row.alert);
    }
    // After all four failures the clip is still the one loaded before them.
    EXPECT_EQ(document.figure().fileName, (dir / "walk.bvh").string());
}

}  // namespace

TEST_F(DocumentTest, MarksAreViewStateThatALoadClears) {
    ASSERT_TRUE(load("walk.bvh", 30));
    document.marks().setIn(5);
    document.marks().setOut(12);
    EXPECT_FALSE(document.hasUnsavedEdits());
    // Both ends belong to the range, so 5 to 12 is 8 frames.
    EXPECT_EQ(document.markedRange(), (FrameMarks::Range{5, 12}));
    EXPECT_EQ(document.statusText(), "Frame 0 of 30  (0.000 s)    Range 5 to 12 (8 frames)");
    ASSERT_TRUE(load("walk.bvh", 30));
    EXPECT_FALSE(document.marks().any());
}

// The range holds the lines a full save writes for its frames, the root as
// drawn after a drag with Keep Speed on, and the clip keeps its edit unsaved.
TEST_F(DocumentTest, SaveRangeAsWritesTheMarkedFramesOfAFullSaveAndKeepsTheClip) {
    ASSERT_TRUE(load("walk.bvh", 30));
    document.setKeepSpeed(true);
    movePoint();
    const std::vector<Vector3> edited = roots(document);
    // Counted after the drag and the setting, so only a notification from the range save itself
    // could change it.
    const int changesBefore = changes;
    document.marks().set(5, 12);
    const std::string range = (dir / "range.bvh").string();
    const std::string full = (dir / "full.bvh").string();
    {
        OutputCapture out;
        document.saveRangeAs(range);
        EXPECT_EQ(out.text(), "Writing to Filename: " + range + " was successful!\n");
    }
    EXPECT_TRUE(sameBits(roots(document), edited));
    EXPECT_TRUE(document.hasUnsavedEdits());
    EXPECT_EQ(changes, changesBefore);
    EXPECT_EQ(document.figure().fileName, (dir / "walk.bvh").string());
    {
        // The full save waits until the checks above are done, because it renames the clip and
        // clears its unsaved state.
        OutputCapture quiet;
        document.saveAs(full);
    }
    const std::vector<std::string> ranged = textLines(readWholeFile(range));
    const std::vector<std::string> whole = textLines(readWholeFile(full));
    const auto motion = std::find(whole.begin(), whole.end(), "MOTION") - whole.begin();
    // The lines up to and including MOTION number motion + 1. The frame count and frame time make
    // motion + 3, and the 8 marked frames follow.
    ASSERT_EQ(ranged.size(), static_cast<std::size_t>(motion + 3 + 8));
    EXPECT_TRUE(std::equal(ranged.begin(), ranged.begin() + motion + 1, whole.begin()));
    EXPECT_EQ(ranged[motion + 1], "Frames: 8");
    EXPECT_EQ(ranged[motion + 2], whole[motion + 2]);
    // Frame lines begin at motion + 3 in both files, and the range's first one is frame 5, hence
    // the extra 5 on the full file's side.
    EXPECT_TRUE(std::equal(ranged.begin() + motion + 3, ranged.end(), whole.begin() + motion + 3 + 5));
}

// A .glb name exports the marked frames as drawn, the first at time 0, and
// the clip keeps its edit unsaved.
TEST_F(DocumentTest, SaveRangeAsToAGlbNameExportsTheMarkedFramesAsDrawn) {
    ASSERT_TRUE(load("walk.bvh", 30));
    movePoint();
    document.marks().set(5, 12);
    const std::string glb = (dir / "range.glb").string();
    {
        OutputCapture out;
        document.saveRangeAs(glb);
        EXPECT_EQ(out.text(), "Writing to Filename: " + glb + " was successful!\n");
    }
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(document.hasUnsavedEdits());
    const GlbModel model(glb);
    ASSERT_TRUE(model.loaded) << model.error;
    for (const auto& sampler : model.animation().samplers)
        EXPECT_EQ(model.model.accessors.at(sampler.output).count, 8u);
    const std::vector<float> times = model.times();
    ASSERT_EQ(times.size(), 8u);
    for (std::size_t k = 0; k < times.size(); ++k) {
        // Times count from the start of the range: frame 5 is at 0, not at its 0.2 s in the clip,
        // and frame 12 is at 0.28 s.
        EXPECT_FLOAT_EQ(times[k], static_cast<float>(k * 0.04));
        const std::vector<Vector3> exported = model.worldPositions(k);
        // Key k belongs to clip frame 5 + k, so the last key, 7, is compared with frame 12.
        const std::vector<Vector3> drawn = posePositions(document.figure(), 5 + static_cast<int>(k));
        ASSERT_EQ(exported.size(), drawn.size() + 1) << "the joints, and the skinned mesh's node";
        // Runs over the joints only, which come first in the exported list; the mesh's node has no
        // drawn counterpart.
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_LT(exported[i].minus(drawn[i]).length(), 1e-4) << "frame " << 5 + k << " node " << i;
    }
}
