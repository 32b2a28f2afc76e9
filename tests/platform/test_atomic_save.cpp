// The atomic save: a failed write, close or rename leaves the previous file byte for byte.
#include "platform/winfile.h"

#include "support/scratch.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Works in a scratch folder with one target path inside it. The failure seams are static members
// of AtomicSave, shared by the whole process, so TearDown sets them back to 0; one left armed by a
// test that stopped early would fail the next test's save.
class AtomicSaveTest : public testing::Test {
protected:
    void SetUp() override {
        dir = pvn_test::scratch_dir();
        target = (dir / "NET.NET").string();
    }
    void TearDown() override {
        plat::AtomicSave::fail_write_for_tests(0);
        plat::AtomicSave::fail_close_for_tests(0);
        plat::AtomicSave::fail_rename_for_tests(0);
    }
    // Counts whatever is in the folder, hidden names included, so a leftover temporary file shows
    // as one entry too many: 1 means just the target, 0 means nothing was created.
    size_t entries() const {
        size_t n = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }
    fs::path dir;
    std::string target;
};

// Holds a NUL, 0xFF and a newline, so that treating the content as text anywhere between save and
// read would change it and break the comparison.
const Bytes kOld = {'O', 'L', 'D', 0, 0xFF, '\n', 7};

TEST_F(AtomicSaveTest, AnyFailingStepLeavesTheOldFileAndNoTemporaryFile) {
    struct Case { const char* what; void (*arm)(); };
    const Case kCases[] = {
        {"first write", [] { plat::AtomicSave::fail_write_for_tests(1); }},
        {"third write", [] { plat::AtomicSave::fail_write_for_tests(3); }},
        {"close", [] { plat::AtomicSave::fail_close_for_tests(1); }},
        {"rename", [] { plat::AtomicSave::fail_rename_for_tests(1); }},
    };
    for (const auto& c : kCases) {
        // The old file must be written before the seam is armed, since this save would otherwise
        // use up the failure meant for the one under test.
        ASSERT_TRUE(plat::save_file_atomically(target, kOld));
        c.arm();
        plat::AtomicSave save(target);
        ASSERT_TRUE(save.ok()) << c.what;
        // Taken before commit, because the path is needed afterwards to prove that the temporary
        // file has gone.
        std::string temp = save.temp_host_path();
        EXPECT_TRUE(fs::exists(temp)) << c.what;
        // Four writes, so that a seam armed with 3 fires inside the loop. The results are ignored
        // because they differ by case; what counts is that commit reports the failure.
        for (int i = 0; i < 4; ++i) save.write_text("new content that must never reach the target\n");
        EXPECT_FALSE(save.commit()) << c.what;
        EXPECT_FALSE(save.error().empty()) << c.what;
        EXPECT_NE(save.error().find(target), std::string::npos) << save.error();
        EXPECT_EQ(*plat::read_whole_file(target), kOld) << c.what;
        EXPECT_FALSE(fs::exists(temp)) << c.what;
        EXPECT_EQ(entries(), 1u) << c.what;
    }
}

TEST_F(AtomicSaveTest, AFailedFirstSaveCreatesNothing) {
    plat::AtomicSave::fail_write_for_tests(1);
    std::string error;
    EXPECT_FALSE(plat::save_file_atomically(target, kOld, &error));
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(entries(), 0u);
}

// The failure is remembered by the save, not by the seam: "b" alone could be written, but
// accepting it would let a file lacking "a" be committed.
TEST_F(AtomicSaveTest, WritesAfterAFailureAreRefused) {
    plat::AtomicSave::fail_write_for_tests(1);
    plat::AtomicSave save(target);
    EXPECT_FALSE(save.write_text("a"));
    EXPECT_FALSE(save.write_text("b"));   // the seam has fired; the save stays failed
    EXPECT_FALSE(save.commit());
}

TEST_F(AtomicSaveTest, ASaveDroppedWithoutCommitLeavesTheOldFile) {
    ASSERT_TRUE(plat::save_file_atomically(target, kOld));
    {
        // The inner block ends this save's life before the checks, so its destructor has to
        // discard the temporary file.
        plat::AtomicSave save(target);
        save.write_text("half");
    }
    EXPECT_EQ(*plat::read_whole_file(target), kOld);
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicSaveTest, ASuccessfulSaveReplacesTheFileAndKeepsItsPermissions) {
    ASSERT_TRUE(plat::save_file_atomically(target, kOld));
    // A rename puts a new file in the target's place, so the old mode survives only if the save
    // carries it over.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    plat::AtomicSave save(target);
    plat::ByteWriter w;
    // The number gives 4, 0 and the text gives N, E, T, one blank and a NUL: seven bytes, with the
    // "!" below as the eighth.
    w.i16(4);
    w.fixed_text("NET", 4);
    ASSERT_TRUE(save.write(w.data()));
    ASSERT_TRUE(save.file().write("!", 1));   // writes straight to the stream count as well
    ASSERT_TRUE(save.commit());
    EXPECT_TRUE(save.error().empty());
    EXPECT_EQ(*plat::read_whole_file(target), (Bytes{4, 0, 'N', 'E', 'T', ' ', 0, '!'}));
    struct stat st{};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that stat puts in the same field, leaving the permission
    // bits to compare.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(), 1u);
    EXPECT_FALSE(save.commit());                // once only
}

TEST_F(AtomicSaveTest, ATargetInAMissingFolderIsRefusedAtOnce) {
    plat::AtomicSave save;
    // The two-step form: a begin that fails leaves the object failed, so the later write and
    // commit are refused too.
    EXPECT_FALSE(save.begin((dir / "MISSING" / "X.DAT").string()));
    EXPECT_FALSE(save.error().empty());
    EXPECT_FALSE(save.write_text("x"));
    EXPECT_FALSE(save.commit());
    EXPECT_FALSE(fs::exists(dir / "MISSING"));
}

TEST_F(AtomicSaveTest, WindowsPathsAndEmptyFiles) {
    // Drive letters become folders under this root, so C: is drive/c.
    setenv("PVN_DRIVE_ROOT", (dir / "drive").c_str(), 1);
    ASSERT_TRUE(plat::save_file_atomically("C:\\PVN4.LOG", {}));
    EXPECT_EQ(fs::file_size(dir / "drive/c/PVN4.LOG"), 0u);
    // If names were matched by case, this would make a second file and PVN4.LOG would still
    // measure 0 bytes below.
    ASSERT_TRUE(plat::save_file_atomically("c:\\pvn4.log", {'x'}));   // replaces the same file
    EXPECT_EQ(fs::file_size(dir / "drive/c/PVN4.LOG"), 1u);
}

}  // namespace

// A read-only file is not saved over (the rename would replace it without asking): the save
// fails at once, naming the file, and leaves it as it was.
TEST_F(AtomicSaveTest, AReadOnlyTargetIsLeftAsItWas) {
    ASSERT_TRUE(plat::save_file_atomically(target, kOld));
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_TRUE(plat::file_read_only(target));
    std::string error;
    EXPECT_FALSE(plat::save_file_atomically(target, Bytes{'N', 'E', 'W'}, &error));
    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(*plat::read_whole_file(target), kOld);
    EXPECT_EQ(entries(), 1u);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(plat::file_read_only(target));
    EXPECT_TRUE(plat::save_file_atomically(target, Bytes{'N', 'E', 'W'}));
}

// The hidden temporary files of saves that died go; a save that still runs holds its own, which
// stays, and files that only look alike stay too.
TEST_F(AtomicSaveTest, TemporaryFilesOfSavesThatDiedAreRemoved) {
    // The first two have the full shape: a leading dot, the target's name, ".tmp" and six
    // characters. The third has seven characters after ".tmp" and the fourth lacks the dot, so
    // both must survive.
    for (const char* name : {".NET.NET.tmpQwErTy", ".OTHER.LIB.tmp123456", ".NET.NET.tmpTOOLONG", "NET.NET.tmpQwErTy"})
        std::ofstream(dir / name) << "half a file";
    plat::AtomicSave running(target);
    ASSERT_TRUE(running.ok());
    const std::string live = running.temp_host_path();
    // Given a name, the sweep covers that target's temporaries alone and returns how many it
    // removed: the dead one counts, the running save's does not.
    EXPECT_EQ(plat::remove_dead_temporaries(dir.string(), "NET.NET"), 1);
    EXPECT_FALSE(fs::exists(dir / ".NET.NET.tmpQwErTy"));
    EXPECT_TRUE(fs::exists(dir / ".OTHER.LIB.tmp123456")) << "another file's";
    EXPECT_TRUE(fs::exists(live)) << "a save still running";
    // Without a name it covers other targets as well; the .NET.NET leftover is already gone, so
    // .OTHER.LIB makes the 1.
    EXPECT_EQ(plat::remove_dead_temporaries(dir.string()), 1);
    EXPECT_FALSE(fs::exists(dir / ".OTHER.LIB.tmp123456"));
    EXPECT_TRUE(fs::exists(live));
    for (const char* name : {".NET.NET.tmpTOOLONG", "NET.NET.tmpQwErTy"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
    ASSERT_TRUE(running.write(kOld));
    EXPECT_TRUE(running.commit());
    EXPECT_EQ(*plat::read_whole_file(target), kOld);
}

// A file held by a live process is told from one whose holder has died: a child process that
// holds a marker and is killed leaves it free to take.
TEST_F(AtomicSaveTest, AHeldFileIsFreeOnceItsHolderHasDied) {
    const std::string marker = (dir / "T00-0000.000").string();
    plat::HeldFile mine;
    bool existed = true;
    ASSERT_EQ(mine.hold(marker, true, &existed), plat::HoldResult::Held);
    EXPECT_FALSE(existed);
    EXPECT_TRUE(mine.name_this_process());
    plat::HeldFile other;
    // Refused within the same process too, so the hold belongs to the HeldFile object and not to
    // the process.
    EXPECT_EQ(other.hold(marker, true), plat::HoldResult::HeldElsewhere);
    mine.release();
    EXPECT_TRUE(fs::exists(marker)) << "let go, the file stays";

    // The child sends a byte once it has tried to take the marker, and the parent's read blocks
    // until then, so no sleep or guess at timing is needed.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::HeldFile held;
        const bool took = held.hold(marker, false) == plat::HoldResult::Held;
        const char c = took ? 'y' : 'n';
        // _exit ends the child without running the test program's exit handlers or flushing output
        // buffers copied by fork.
        if (write(ready[1], &c, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(other.hold(marker, false), plat::HoldResult::HeldElsewhere) << "its holder runs";
    // SIGKILL cannot be caught, so no destructor or release runs in the child; the hold has to end
    // with the process itself.
    kill(child, SIGKILL);
    // Waits until the child is really gone; trying the marker sooner could still find it held.
    waitpid(child, nullptr, 0);
    existed = false;
    EXPECT_EQ(other.hold(marker, false, &existed), plat::HoldResult::Held) << "its holder was killed";
    EXPECT_TRUE(existed);
    // Unlike release, which left the file in place above, remove deletes it.
    other.remove();
    EXPECT_FALSE(fs::exists(marker));
    close(ready[0]);
    close(ready[1]);
}
