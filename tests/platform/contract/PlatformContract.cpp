/*
 * Holds the behaviour that the platform layer must show on every system, as a table of case
 * functions and the code that runs them. runCase gives a case a fresh current folder, so the cases
 * use plain relative names, and a case records what went wrong in its Checks and mostly goes on.
 * Where a second process is needed, this program is started again and runHelper plays its part,
 * answering by exit code or by a marker file. The current folder belongs to the whole process, so
 * cases must not run at the same time.
 */
#include "PlatformContract.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Form.h"
#include "platform/Errors.h"
#include "platform/FileSystem.h"

namespace contract {

namespace fs = std::filesystem;
using platform::FileHandle;
using platform::FileKind;

// A failed check is only noted and the case runs on, so a case has to test for itself that a value
// is there before it uses it.
void Checks::expect(bool ok, const std::string& what) {
  if (!ok) {
    failures_.push_back(what);
  }
}

// Success is error 0, shown as "none", so one function serves for calls that should work and calls
// that should fail. A failure reads like "closeFile: error 9 (Bad file descriptor), expected
// none".
void Checks::expectError(int actual, int expected, const std::string& what) {
  auto text = [](int error) {
    return error == 0 ? std::string("none")
                      : std::to_string(error) + " (" + platform::describeError(error) + ")";
  };
  expect(actual == expected, what + ": error " + text(actual) + ", expected " + text(expected));
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes that a text mode would change: line ends, a Ctrl-Z, every byte value.
Bytes pattern(std::size_t size, unsigned seed = 7) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    // The i / 251 term keeps the bytes from repeating every 256, so a block copied to the wrong
    // place shows. With seed 7, byte 250 is 1750 & 0xFF = 214 and byte 251 is (1757 + 1) & 0xFF =
    // 222.
    bytes[i] = static_cast<std::uint8_t>((i * seed + i / 251) & 0xFF);
  }
  const char special[] = "\r\n\n\x1a\r";
  // sizeof counts the closing zero, so 6 bytes go in at 0, 4099, 8198 and so on. The sum is
  // compared with size, not size less 6, which would wrap round for small sizes. Patterns of 6
  // bytes or fewer get none.
  for (std::size_t i = 0; i + sizeof special < size; i += 4099) {
    std::copy(special, special + sizeof special, bytes.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return bytes;
}

// The name must be free, since createNew refuses a taken one. Most callers ignore the result,
// because a later look at the file's bytes fails if it was not written.
bool writeFile(const std::string& name, const Bytes& bytes) {
  platform::Result<FileHandle> out = platform::createNew(name);
  if (!out.ok()) {
    return false;
  }
  const bool written = platform::writeAll(out.value(), bytes.data(), bytes.size()).ok();
  // The close stands first in the condition, so the file is closed even when the write failed.
  return platform::closeFile(out.value()).ok() && written;
}

// Every byte of a file through readSome; nullopt when it can't be read.
std::optional<Bytes> readFile(const std::string& name) {
  platform::Result<FileHandle> in = platform::openForReading(name);
  if (!in.ok()) {
    return std::nullopt;
  }
  Bytes bytes;
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    platform::Result<std::size_t> got =
        platform::readSome(in.value(), buffer.data(), buffer.size());
    if (!got.ok()) {
      (void)platform::closeFile(in.value());  // the read's failure is the one that counts
      return std::nullopt;
    }
    // Only 0 means the end of the file. A read may give less than the buffer holds with more still
    // to come, so a short count goes round again.
    if (got.value() == 0) {
      break;
    }
    // Just the bytes this read gave: the rest of the buffer may still hold those of an earlier
    // read.
    bytes.insert(bytes.end(), buffer.begin(),
                 buffer.begin() + static_cast<std::ptrdiff_t>(got.value()));
  }
  (void)platform::closeFile(in.value());  // read only: nothing is lost if its close fails
  return bytes;
}

// False for a file that can't be read as well as for one with other bytes. Comparing with empty
// bytes therefore still asks that the file exists.
bool holds(const std::string& name, const Bytes& bytes) {
  std::optional<Bytes> there = readFile(name);
  return there && *there == bytes;
}

// Asks about the name itself and follows no link, so a symbolic link to nothing counts as there.
// The link case relies on this.
bool isThere(const std::string& name) {
  return platform::kindOfName(name).ok();
}

// A failed look-up is simply not the expected kind, and its value is not touched.
bool isKind(const platform::Result<FileKind>& kind, FileKind expected) {
  return kind.ok() && kind.value() == expected;
}

// The second createNew comes while the first file is still open, so a name counts as taken as soon
// as it is created, not once its file is closed.
void createsOnlyANewFile(Checks& checks) {
  platform::Result<FileHandle> created = platform::createNew("new.dat");
  checks.expectError(created, 0, "createNew of a free name");
  // When createNew failed, the line above has already said so, and this check passes rather than
  // report it twice.
  checks.expect(!created.ok() || created.value() != platform::kNoFile, "createNew gives a file");
  checks.expectError(platform::createNew("new.dat"), EEXIST, "createNew of a taken name");
  if (created.ok()) {
    checks.expectError(platform::closeFile(created.value()), 0, "closeFile");
  }
  checks.expect(isKind(platform::kindOf("new.dat"), FileKind::regular), "kindOf a new file");
  checks.expectError(platform::createNew("no-such-folder/new.dat"), ENOENT,
                     "createNew in a folder that is not there");
  checks.expectError(platform::openForReading("missing.dat"), ENOENT,
                     "openForReading of a name that is not there");
  checks.expectError(platform::kindOf("missing.dat"), ENOENT, "kindOf a name that is not there");
}

// The two files differ in size and seed, so the last checks can tell an untouched file from one
// that was replaced by the other.
void neverTakesATakenName(Checks& checks) {
  writeFile("earlier", pattern(100, 3));
  writeFile("taken", pattern(200, 5));
  checks.expectError(platform::renameToFreeName("earlier", "taken"), EEXIST,
                     "renameToFreeName onto a taken name");
  // A form without hard links has to give that as its reason even though the name is also taken.
  checks.expectError(platform::linkFile("earlier", "taken"),
                     form::hasHardLinks() ? EEXIST : platform::kNoHardLinks,
                     "linkFile onto a taken name");
  checks.expect(holds("earlier", pattern(100, 3)), "the file to be renamed is as it was");
  checks.expect(holds("taken", pattern(200, 5)), "the taken name's file is as it was");
}

// Each call that would damage the folder or put a file in its place must be refused with its own
// error: EISDIR for removing or replacing it, EEXIST for calls that need a free name. The last two
// checks look at what is left after all the attempts.
void tellsAFolderFromAFile(Checks& checks) {
  fs::create_directory("folder");
  writeFile("file", pattern(10));
  checks.expect(isKind(platform::kindOf("folder"), FileKind::folder), "kindOf a folder");
  checks.expect(isKind(platform::kindOfName("folder"), FileKind::folder), "kindOfName a folder");
  checks.expectError(platform::removeFile("folder"), EISDIR, "removeFile of a folder");
  checks.expectError(platform::createNew("folder"), EEXIST, "createNew at a folder's name");
  checks.expectError(platform::renameOver("file", "folder"), EISDIR,
                     "renameOver a folder with a file");
  checks.expectError(platform::renameToFreeName("file", "folder"), EEXIST,
                     "renameToFreeName onto a folder");
  checks.expect(isKind(platform::kindOf("folder"), FileKind::folder), "the folder is still there");
  checks.expect(holds("file", pattern(10)), "the file is as it was");
}

// The steps build on each other through the name old: it holds 1000 bytes, then the 3000 renamed
// over it, then the 6 of source, and at last it is removed. A step moved or left out changes what
// the later ones find.
void renamesWithAndWithoutReplacing(Checks& checks) {
  writeFile("earlier", pattern(7));
  checks.expectError(platform::renameToFreeName("earlier", "kept"), 0,
                     "renameToFreeName to a free name");
  checks.expect(holds("kept", pattern(7)) && !isThere("earlier"),
                "renameToFreeName moves the file");

  writeFile("old", pattern(1000));
  writeFile("new", pattern(3000));
  checks.expectError(platform::renameOver("new", "old"), 0, "renameOver a file");
  checks.expect(holds("old", pattern(3000)) && !isThere("new"), "renameOver leaves the new file");
  // The source is missing, so the file at the target must survive: a form that removed the target
  // before it renamed would lose it here.
  checks.expectError(platform::renameOver("missing", "old"), ENOENT,
                     "renameOver from a name that is not there");
  checks.expect(holds("old", pattern(3000)), "a failed renameOver keeps the file it would replace");
  writeFile("fresh", pattern(10));
  checks.expectError(platform::renameOver("fresh", "other"), 0, "renameOver to a free name");
  checks.expect(holds("other", pattern(10)), "renameOver to a free name moves the file");

  // A file this program has open can still be renamed and removed. (Windows refuses to put
  // another file in the place of one that is open, so the tool closes a file it replaces.)
  writeFile("source", pattern(6));
  // This handle stays open through the rename and the removal. It belongs to the file called
  // source, which is called old after the rename.
  platform::Result<FileHandle> reading = platform::openForReading("source");
  checks.expectError(platform::renameOver("source", "old"), 0, "renameOver of an open file");
  checks.expect(holds("old", pattern(6)), "renameOver of an open file leaves its bytes");
  checks.expectError(platform::removeFile("old"), 0, "removeFile of an open file");
  if (reading.ok()) {
    (void)platform::closeFile(reading.value());  // read only: nothing to lose
  }
  checks.expect(!isThere("old"), "a removed file that was open is gone");
  // A name that is already gone counts as removed, so a caller may remove the same name twice.
  checks.expectError(platform::removeFile("old"), 0, "removeFile of a name that is not there");
}

void makesAHardLink(Checks& checks) {
  if (!form::hasHardLinks()) {
    checks.skip("this form's file system has no hard links");
    return;
  }
  writeFile("file", pattern(3000));
  checks.expectError(platform::linkFile("file", "second"), 0, "linkFile");
  checks.expect(holds("second", pattern(3000)), "the hard link has the file's bytes");
  checks.expectError(platform::linkFile("missing", "other"), ENOENT,
                     "linkFile of a name that is not there");
  checks.expectError(platform::removeFile("second"), 0, "removeFile of a hard link");
  // Both names stand for one file, whose bytes stay until the last name goes.
  checks.expect(!isThere("second") && holds("file", pattern(3000)),
                "removing one name keeps the file under the other");
}

void saysWhenTheDriveHasNoHardLinks(Checks& checks) {
  // Kept until the function returns: its Undo removes the file, and linkFile needs the file to
  // exist, or the error would be that of a missing name.
  form::Made<form::Elsewhere> elsewhere = form::fileWithoutHardLinksHere();
  if (!elsewhere.value) {
    checks.skip(elsewhere.whyNot);
    return;
  }
  // On Linux the link would cross file systems, for which the system's own error is EXDEV. The
  // layer must turn it into kNoHardLinks, which callers can tell from other failures.
  checks.expectError(platform::linkFile(elsewhere.value->path, "second"), platform::kNoHardLinks,
                     "linkFile where the drive has no hard links");
  checks.expect(!isThere("second"), "a failed linkFile leaves no name");
  // Where there are no hard links, a rename to a free name still never takes a name.
  writeFile("earlier", pattern(5));
  writeFile("taken", pattern(6));
  checks.expectError(platform::renameToFreeName("earlier", "taken"), EEXIST,
                     "renameToFreeName onto a taken name");
  checks.expect(holds("taken", pattern(6)), "the taken name's file is as it was");
}

// The link is made before its target, so the first half checks a link to nothing. Writing target
// halfway through makes it lead to a file, and the same calls must then answer differently.
void neverFollowsASymbolicLinkWhenCreating(Checks& checks) {
  form::Made<bool> made = form::makeSymbolicLink("target", "link");
  if (!made.value) {
    checks.skip(made.whyNot);
    return;
  }
  checks.expectError(platform::createNew("link"), EEXIST, "createNew at a link's name");
  // An open that followed the link would have created target, outside the name the caller asked
  // for.
  checks.expect(!isThere("target"), "createNew at a link's name makes nothing where it points");
  checks.expect(isKind(platform::kindOfName("link"), FileKind::link), "kindOfName a link");
  checks.expectError(platform::kindOf("link"), ENOENT, "kindOf a link to nothing");
  platform::Result<std::string> toNothing = platform::resolveLinks("link");
  checks.expect(toNothing.ok() && toNothing.value() == "link",
                "resolveLinks of a link to nothing gives its name, for opening it to tell");
  writeFile("target", pattern(40));
  checks.expect(isKind(platform::kindOf("link"), FileKind::regular), "kindOf follows a link");
  platform::Result<std::string> resolved = platform::resolveLinks("link");
  // Only the last part of the path is compared, so the form may give a longer path to the same
  // file. Reading through that path shows that it leads there.
  checks.expect(resolved.ok() && fs::path(resolved.value()).filename() == "target" &&
                    holds(resolved.value(), pattern(40)),
                "resolveLinks gives the file the link points to");
  platform::Result<std::string> itself = platform::resolveLinks("target");
  checks.expect(itself.ok() && itself.value() == "target", "resolveLinks of a file gives its name");
  // The first argument is where the link points: loop-a leads to loop-b and loop-b back to loop-a,
  // so following them never ends at a file.
  if (form::makeSymbolicLink("loop-b", "loop-a").value &&
      form::makeSymbolicLink("loop-a", "loop-b").value) {
    checks.expectError(platform::resolveLinks("loop-a"), ELOOP,
                       "resolveLinks of links that lead round in a loop");
  }
  if (form::hasHardLinks()) {
    // A hard link to the link itself would make second another symbolic link, which kindOfName
    // would report as a link.
    checks.expectError(platform::linkFile("link", "second"), 0, "linkFile of a link");
    checks.expect(isKind(platform::kindOfName("second"), FileKind::regular),
                  "linkFile names the file a link points to, not the link");
  }
  // Goes last among the steps, since those above still need the link.
  checks.expectError(platform::removeFile("link"), 0, "removeFile of a link");
  checks.expect(!isThere("link") && holds("target", pattern(40)),
                "removeFile of a link keeps the file it points to");
}

void syncsFilesAndFolders(Checks& checks) {
  platform::Result<FileHandle> out = platform::createNew("synced");
  checks.expectError(out, 0, "createNew");
  if (!out.ok()) {
    return;
  }
  // More than the 65536 bytes readFile asks for at once, so reading it back takes at least two
  // reads.
  const Bytes bytes = pattern(70000);
  checks.expectError(platform::writeAll(out.value(), bytes.data(), bytes.size()), 0, "writeAll");
  // Starting the writeback promises nothing that is checked here. The syncFile after it is the
  // call that must succeed.
  platform::startWriteback(out.value(), 0, bytes.size());
  checks.expectError(platform::syncFile(out.value()), 0, "syncFile");
  // No new file may be left open between this close and the last syncFile. POSIX gives out the
  // lowest free descriptor, so the closed handle could then name that new file and the sync would
  // succeed.
  checks.expectError(platform::closeFile(out.value()), 0, "closeFile");
  checks.expectError(platform::syncFolder("."), 0, "syncFolder");
  // The handle just closed is open no more: a sync of it fails and says so.
  checks.expectError(platform::syncFile(out.value()), EBADF, "syncFile of a closed file");
  checks.expect(holds("synced", bytes), "a synced file has its bytes");
}

// Exit codes of the lock helpers.
enum LockCode { lockHeld = 0, lockBusy = 1, lockFailed = 2 };

// Turns a lock attempt into a number that can travel as an exit code. Only the error given as busy
// means that another process has the lock. Any other error is lockFailed, so that a broken lock
// call is not taken for a held lock.
int lockCode(const platform::Status& lock, int busy = platform::kFolderInUse) {
  if (lock.ok()) {
    return lockHeld;
  }
  return lock.error() == busy ? lockBusy : lockFailed;
}

// The name is relative, so a helper locks the database in the folder it was started in.
int databaseLockCode() {
  return lockCode(platform::lockDatabaseFile("LOCK"), platform::kDatabaseInUse);
}

// Starts a helper in folder, waits for it to end and gives its exit code. The helper's own lock
// ends with it, so lockHeld means that the lock was free at that moment and is free again now. If
// no helper started, -1 matches no LockCode, and the caller's comparison fails too.
int tryLockIn(const std::string& folder, Checks& checks, const std::string& mode = "try-lock") {
  form::Made<form::Process> helper = form::startHelper({mode}, folder);
  checks.expect(helper.value.has_value(), "a second process starts: " + helper.whyNot);
  return helper.value ? form::waitFor(*helper.value) : -1;
}

int tryDatabaseLockIn(const std::string& folder, Checks& checks) {
  return tryLockIn(folder, checks, "try-database-lock");
}

void locksAFolderAgainstOtherProcesses(Checks& checks) {
  // A helper that does nothing but end shows whether this form has second processes at all, before
  // any lock is taken.
  form::Made<form::Process> probe = form::startHelper({"exit"}, ".");
  if (!probe.value) {
    checks.skip(probe.whyNot);
    return;
  }
  checks.expect(form::waitFor(*probe.value) == 0, "a second process starts and ends");
  // The lock is not given back in this case, so this process keeps it for the checks that follow.
  checks.expect(lockCode(platform::lockFolder(".", "level.dat.lock")) == lockHeld, "lockFolder");
  checks.expect(lockCode(platform::lockFolder(".", "level.dat.lock")) == lockHeld,
                "lockFolder of a folder this process holds");
  checks.expect(tryLockIn(".", checks) == lockBusy, "another process finds the lock held");

  fs::create_directory("ended");
  checks.expect(tryLockIn("ended", checks) == lockHeld, "another process locks another folder");
  // The first helper took this lock and ended. A lock that outlived its process would make the
  // second one find it busy.
  checks.expect(tryLockIn("ended", checks) == lockHeld, "the lock goes when its process ends");
  platform::Result<std::vector<std::string>> left = platform::namesIn("ended");
  checks.expect(left.ok() && left.value().empty(), "a process that ended leaves no lock file");

  fs::create_directory("killed");
  form::Made<form::Process> holder = form::startHelper({"hold-lock"}, "killed");
  // The helper writes holding after its attempt at the lock. Without this wait, the next helper
  // could come first, take the lock itself and report lockHeld instead of lockBusy.
  checks.expect(holder.value && form::waitUntilThere("killed/holding"),
                "a second process holds the lock");
  checks.expect(tryLockIn("killed", checks) == lockBusy, "the lock is held while its process runs");
  if (holder.value) {
    // kill also waits for the process to end, so the next attempt can't come while the lock is
    // still being let go.
    form::kill(*holder.value);
  }
  checks.expect(tryLockIn("killed", checks) == lockHeld,
                "the lock goes when its process is killed");
  left = platform::namesIn("killed");
  // holding was written by the helper and stays, as nothing removes it. The lock's own file must
  // be gone although the killed process had no chance to clean up.
  checks.expect(left.ok() && left.value() == std::vector<std::string>{"holding"},
                "a killed process leaves no lock file");
}

// The lock the game's database library holds on db/LOCK while the world is open: the tool takes
// it as that library does, so that each keeps the other out.
void locksADatabaseAgainstOtherProcesses(Checks& checks) {
  // These checks come before the probe for a second process, so a form without one still has its
  // locking within one process checked before the case is skipped.
  checks.expect(databaseLockCode() == lockHeld, "lockDatabaseFile");
  // Taken again without opening the file again: on POSIX a close of any descriptor of the
  // file would drop the lock, which the second process below would then find free.
  checks.expect(databaseLockCode() == lockHeld, "lockDatabaseFile of a file this process holds");
  form::Made<form::Process> probe = form::startHelper({"exit"}, ".");
  if (!probe.value) {
    checks.skip(probe.whyNot);
    return;
  }
  checks.expect(form::waitFor(*probe.value) == 0, "a second process starts and ends");
  checks.expect(isThere("LOCK"), "lockDatabaseFile makes the lock file");
  // This process has held LOCK since the start of the case, through both calls above.
  checks.expect(tryDatabaseLockIn(".", checks) == lockBusy, "another process finds the lock held");

  fs::create_directory("ended");
  checks.expect(tryDatabaseLockIn("ended", checks) == lockHeld,
                "another process locks another database");
  checks.expect(tryDatabaseLockIn("ended", checks) == lockHeld,
                "the lock goes when its process ends");

  fs::create_directory("killed");
  form::Made<form::Process> holder = form::startHelper({"hold-database-lock"}, "killed");
  // As with the folder lock, holding appears once the helper has made its attempt, so the next
  // helper can't get in first.
  checks.expect(holder.value && form::waitUntilThere("killed/holding"),
                "a second process holds the lock");
  checks.expect(tryDatabaseLockIn("killed", checks) == lockBusy,
                "the lock is held while its process runs");
  if (holder.value) {
    form::kill(*holder.value);
  }
  checks.expect(tryDatabaseLockIn("killed", checks) == lockHeld,
                "the lock goes when its process is killed");
  platform::Result<std::vector<std::string>> left = platform::namesIn("killed");
  if (left.ok()) {
    // The system gives names in no fixed order. Capitals sort before small letters, so LOCK comes
    // before holding.
    std::sort(left.value().begin(), left.value().end());
  }
  // As the database library leaves it: the file stays, empty, whatever became of its holder.
  checks.expect(left.ok() && left.value() == std::vector<std::string>{"LOCK", "holding"},
                "the lock file stays when its process is killed");
  checks.expect(holds("killed/LOCK", {}), "the lock file is empty");
}

// Tried twice: with a holder that lets go after 300 ms, where the rename must succeed, and with
// one that outlasts the attempts. Where a file can't be held exclusively, the rename goes through
// both times and no wait is measured.
void renamesOverAFileOpenInAnotherProgram(Checks& checks) {
  writeFile("target", pattern(5));
  writeFile("source", pattern(6));
  // Held for a moment, as a virus scanner holds a file just written.
  form::Made<form::Process> brief = form::startHelper({"hold", "target", "300"}, ".");
  if (!brief.value) {
    checks.skip(brief.whyNot);
    return;
  }
  // target.held is written after the helper has opened the file. A rename tried earlier would meet
  // no holder and prove nothing.
  checks.expect(form::waitUntilThere("target.held"), "another program holds the file");
  checks.expectError(platform::renameOver("source", "target"), 0,
                     "renameOver a file another program holds for a moment");
  checks.expect(holds("target", pattern(6)), "the file renamed over has the new bytes");
  checks.expect(form::waitFor(*brief.value) == 0, "the program that held the file ends");
  // The next holder says so by the same name; were it left, the check below would fail too.
  (void)platform::removeFile("target.held");

  writeFile("source", pattern(7));
  // 20000 ms is far longer than renameOver keeps trying, so the file is still held when it gives
  // up. The helper is killed below rather than waited for.
  form::Made<form::Process> held = form::startHelper({"hold", "target", "20000"}, ".");
  checks.expect(held.value && form::waitUntilThere("target.held"),
                "another program holds the file");
  const bool exclusive = form::filesCanBeHeldExclusively();
  // Taken just before the call, so the time measured is that of renameOver and not of starting the
  // helper.
  const auto started = std::chrono::steady_clock::now();
  checks.expectError(platform::renameOver("source", "target"),
                     exclusive ? platform::kOpenInAnotherProgram : 0,
                     "renameOver a file another program holds");
  if (exclusive) {
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower bound shows that it did try again, and the upper one that a caller isn't kept
    // waiting. Both are wide, since timing varies with the load of the machine.
    checks.expect(waited >= std::chrono::milliseconds(500) && waited < std::chrono::seconds(5),
                  "renameOver tries again for about a second before it gives up");
    checks.expectError(platform::openForReading("target"), platform::kOpenInAnotherProgram,
                       "openForReading of a file another program holds");
    checks.expectError(platform::removeFile("target"), platform::kOpenInAnotherProgram,
                       "removeFile of a file another program holds");
  }
  if (held.value) {
    // Must come before the bytes are compared: while the file is held exclusively, reading it
    // fails, and holds would say false of an unchanged file.
    form::kill(*held.value);
  }
  if (exclusive) {
    checks.expect(holds("target", pattern(6)) && holds("source", pattern(7)),
                  "a refused renameOver leaves both files as they were");
  } else {
    checks.expect(holds("target", pattern(7)), "the file renamed over has the new bytes");
  }
}

// Writes 1048576 bytes under a limit of 65536. writeAll has to go on after a write that took only
// a part, and then report the error of the next one instead of success.
void goesOnAfterAShortWrite(Checks& checks) {
  // On Windows the limit is set outside the program, and its form compares
  // ZORV_CONTRACT_FILE_SIZE_LIMIT with this number as text. A change here needs the same change
  // there, or the case is skipped.
  constexpr std::uint64_t kLimit = 65536;
  // The limit holds for the whole process while this lives, and an early return lifts it too.
  form::Made<form::Undo> limited = form::limitFileSizes(kLimit);
  if (!limited.value) {
    checks.skip(limited.whyNot);
    return;
  }
  const Bytes bytes = pattern(1 << 20);
  platform::Result<FileHandle> out = platform::createNew("limited");
  checks.expectError(out, 0, "createNew");
  if (!out.ok()) {
    return;
  }
  // The first write takes what fits and says how much; the next one, for the rest, fails.
  checks.expectError(platform::writeAll(out.value(), bytes.data(), bytes.size()),
                     form::fileTooLargeError(), "writeAll past the file-size limit");
  (void)platform::closeFile(out.value());  // the write's failure is the one that counts
  // Runs the Undo now, so the limit ends as soon as the write has been tested.
  limited.value.reset();
  const Bytes fitted(bytes.begin(), bytes.begin() + kLimit);
  checks.expect(holds("limited", fitted), "the short write's bytes are in the file, and no more");
}

void reportsAReadThatFailsMidway(Checks& checks) {
  form::Made<form::FailingFile> failing = form::fileFailingMidway();
  if (!failing.value) {
    checks.skip(failing.whyNot);
    return;
  }
  // Larger than the good bytes, so a read is asked to run over the place that fails. With 4096
  // good bytes it asks for 12288, and must give the 4096 before it reports an error.
  std::vector<std::uint8_t> buffer(2 * failing.value->good + 4096);
  std::size_t read = 0;
  platform::Result<std::size_t> got = std::size_t{0};
  // The bound ends the case even if readSome kept giving bytes without an end or an error.
  for (int reads = 0; reads < 100; ++reads) {
    got = platform::readSome(failing.value->file, buffer.data(), buffer.size());
    if (!got.ok() || got.value() == 0) {
      break;
    }
    read += got.value();
  }
  checks.expect(read == failing.value->good, "readSome gives the bytes before the failure");
  // If readSome had given 0 here, got would carry no error, and a damaged file would pass for a
  // short but complete one.
  checks.expectError(got, form::readFailureError(),
                     "readSome after the good bytes fails, and is no end of the file");
}

// One file goes through the whole life of a handle: written, asked for its facts and position,
// closed, read back, then copied by the system. The bytes are checked before the copies, so a
// fault in a copy is not mistaken for one in writing.
void readsAndWritesEveryByte(Checks& checks) {
  // Just over three buffers of 65536 bytes: after 196608 bytes, 3393 are left, so reading back
  // also meets a partly filled buffer.
  const Bytes bytes = pattern(200001);
  platform::Result<FileHandle> created = platform::createNew("bytes");
  checks.expectError(created, 0, "createNew");
  if (!created.ok()) {
    return;
  }
  const FileHandle out = created.value();
  checks.expectError(platform::writeAll(out, bytes.data(), bytes.size()), 0, "writeAll");
  platform::Result<platform::FileFacts> facts = platform::readFacts(out);
  checks.expectError(facts, 0, "readFacts");
  checks.expect(facts.ok() && facts.value().size == bytes.size(), "readFacts gives the size");
  if (facts.ok()) {
    // Facts are put back on the file they came from, so they are surely ones that this file system
    // can hold.
    checks.expectError(platform::applyFacts(out, facts.value()), 0, "applyFacts of its own facts");
  }
  // Nothing has moved the position since writeAll, so it must equal the number of bytes written.
  platform::Result<std::uint64_t> end = platform::positionOf(out);
  checks.expect(end.ok() && end.value() == bytes.size(), "positionOf after writing is the end");
  checks.expectError(platform::closeFile(out), 0, "closeFile after writing");
  checks.expect(holds("bytes", bytes), "readSome gives back every byte as written");

  platform::Result<FileHandle> opened = platform::openForReading("bytes");
  checks.expectError(opened, 0, "openForReading");
  if (!opened.ok()) {
    return;
  }
  const FileHandle in = opened.value();
  checks.expectError(platform::moveTo(in, 100000), 0, "moveTo");
  platform::Result<std::uint64_t> at = platform::positionOf(in);
  checks.expect(at.ok() && at.value() == 100000, "positionOf gives the place moved to");
  std::uint8_t one = 0;
  platform::Result<std::size_t> got = platform::readSome(in, &one, 1);
  checks.expect(got.ok() && got.value() == 1 && one == bytes[100000],
                "readSome reads on from the place moved to");
  // 0 is also how the end of the file is told, so a caller that asks for no bytes can't tell the
  // two apart.
  got = platform::readSome(in, &one, 0);
  checks.expect(got.ok() && got.value() == 0, "readSome of no bytes gives 0");

  // The kernel copies all of the rest, or says at once that it can't, leaving the positions.
  platform::Result<FileHandle> copy = platform::createNew("copy");
  checks.expectError(copy, 0, "createNew");
  if (copy.ok()) {
    // The reads above left the position at 100001, and the copy has to begin with the first byte.
    checks.expectError(platform::moveTo(in, 0), 0, "moveTo the start");
    // A step may copy less than it was asked for. The sum tells the next step how much is left.
    std::uint64_t copied = 0;
    int failure = 0;
    for (int steps = 0; steps < 1000; ++steps) {
      platform::Result<std::uint64_t> step =
          platform::copyInKernel(in, copy.value(), bytes.size() - copied);
      // A step of 0 ends the loop without an error, so failure stays 0 and the check below decides
      // by the sum.
      if (!step.ok() || step.value() == 0) {
        failure = step.error();
        break;
      }
      copied += step.value();
    }
    // A refusal counts only before the first byte: after a partial copy, a caller that falls back
    // to copying by itself would start from moved positions.
    checks.expect(
        failure == 0 ? copied == bytes.size() : failure == platform::kNoKernelCopy && copied == 0,
        "copyInKernel copies every byte or says the kernel can't: copied " +
            std::to_string(copied) + ", error " + std::to_string(failure));
    checks.expectError(platform::closeFile(copy.value()), 0, "closeFile of the copy");
    // After a refusal the new file must still be empty, ready for another way of copying.
    checks.expect(holds("copy", failure == 0 ? bytes : Bytes{}), "the kernel's copy");
  }
  platform::Result<FileHandle> shared = platform::createNew("shared");
  if (shared.ok()) {
    // Sharing depends on the file system, so a refusal is accepted here, but just the one error
    // that says so.
    const platform::Status sharing = platform::shareBlocks(in, shared.value());
    checks.expect(sharing.ok() || sharing.error() == platform::kNoKernelCopy,
                  "shareBlocks shares or says the kernel can't");
    (void)platform::closeFile(shared.value());  // its bytes are checked below
    checks.expect(holds("shared", sharing.ok() ? bytes : Bytes{}), "the shared blocks");
  }
  checks.expectError(platform::closeFile(in), 0, "closeFile after reading");
}

// How the tool reads a database's tables: each block from where the table's index says it is.
void readsAtAnOffset(Checks& checks) {
  const Bytes bytes = pattern(200001);
  writeFile("table", bytes);
  platform::Result<FileHandle> opened = platform::openForReading("table");
  checks.expectError(opened, 0, "openForReading");
  if (!opened.ok()) {
    return;
  }
  const FileHandle in = opened.value();
  // Runs one read and checks its count, its bytes and the byte behind them. expected is how much
  // of the file lies in the range: 4096 bytes from 4 before the end give 4.
  const auto reads = [&](std::uint64_t offset, std::size_t size, std::size_t expected) {
    // One byte more than is asked for, set to 0xEE. If readAt wrote past size, this last byte
    // would most likely change.
    Bytes got(size + 1, 0xEE);
    platform::Result<std::size_t> read = platform::readAt(in, offset, got.data(), size);
    const std::string what = "readAt " + std::to_string(size) + " bytes from " +
                             std::to_string(offset) + " of " + std::to_string(bytes.size());
    checks.expectError(read, 0, what);
    if (!read.ok()) {
      return;
    }
    checks.expect(read.value() == expected, what + " reads " + std::to_string(read.value()) +
                                                ", not " + std::to_string(expected));
    // An offset past the end is brought back to the end before it is added, since an iterator may
    // not go further. Nothing is compared there, as expected is 0.
    const auto from =
        bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, bytes.size()));
    checks.expect(
        read.value() == expected &&
            std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected), from) &&
            got[size] == 0xEE,
        what + " gives the file's bytes there, and writes nothing past them");
  };
  reads(150000, 10, 10);
  reads(150000, 0, 0);
  reads(0, bytes.size(), bytes.size());  // in several reads where the system gives less at once
  reads(bytes.size() - 4, 4096, 4);      // a read over the end gives what is there
  reads(bytes.size(), 10, 0);
  reads(bytes.size() + 100, 10, 0);
  // An offset past 4 GiB is not cut to its low 32 bits, which would read from 150000.
  reads((std::uint64_t{1} << 32) + 150000, 10, 0);
  reads(77, 100, 100);  // in any order
  checks.expectError(platform::closeFile(in), 0, "closeFile after reading");
  std::uint8_t byte = 0;
  // The handle was closed just above and nothing has been opened since, so its number can't have
  // passed to another file.
  checks.expectError(platform::readAt(in, 0, &byte, 1), EBADF, "readAt of a closed file");
}

void listsAFoldersNames(Checks& checks) {
  writeFile("file", {});
  fs::create_directory("folder");
  // Kept in sorted order, as the names found are sorted before the comparison. link sorts after
  // both, so it can simply be added at the end.
  std::vector<std::string> expected = {"file", "folder"};
  if (form::makeSymbolicLink("file", "link").value) {
    expected.push_back("link");
  }
  platform::Result<std::vector<std::string>> names = platform::namesIn(".");
  checks.expectError(names, 0, "namesIn");
  if (names.ok()) {
    std::sort(names.value().begin(), names.value().end());
    checks.expect(names.value() == expected, "namesIn gives every name, without . and ..");
  }
  // folder was made above and nothing was put in it, so the . and .. that systems list would show
  // here as names.
  platform::Result<std::vector<std::string>> empty = platform::namesIn("folder");
  checks.expect(empty.ok() && empty.value().empty(), "namesIn of an empty folder");
  checks.expectError(platform::namesIn("missing"), ENOENT, "namesIn of a folder not there");
  checks.expectError(platform::namesIn("file"), ENOTDIR, "namesIn of a file");
}

// The numbers behind names such as ELOOP differ between systems, so the table is keyed by the
// names, and each form has to find the same words for its own numbers.
void wordsEveryReasonAlike(Checks& checks) {
  // glibc's words, on every form.
  const std::vector<std::pair<int, std::string>> words = {
      {ENOENT, "No such file or directory"},
      {EACCES, "Permission denied"},
      {EPERM, "Operation not permitted"},
      {EEXIST, "File exists"},
      {ENOSPC, "No space left on device"},
      {EFBIG, "File too large"},
      {EIO, "Input/output error"},
      {EISDIR, "Is a directory"},
      {ENOTDIR, "Not a directory"},
      {ENOTEMPTY, "Directory not empty"},
      {EXDEV, "Invalid cross-device link"},
      {EROFS, "Read-only file system"},
      {EBADF, "Bad file descriptor"},
      {EINVAL, "Invalid argument"},
      {ENAMETOOLONG, "File name too long"},
      {ENOMEM, "Cannot allocate memory"},
      {EMFILE, "Too many open files"},
      {EBUSY, "Device or resource busy"},
      {EMLINK, "Too many links"},
      {ENODEV, "No such device"},
      {EOPNOTSUPP, "Operation not supported"},
      {ENOSYS, "Function not implemented"},
      {ELOOP, "Too many levels of symbolic links"},
      {EINTR, "Interrupted system call"},
      {ENXIO, "No such device or address"},
      {EAGAIN, "Resource temporarily unavailable"},
      {ENFILE, "Too many open files in system"},
      {ESPIPE, "Illegal seek"},
      {ENOLCK, "No locks available"},
      {ETIMEDOUT, "Connection timed out"},
      {12345, "Unknown error 12345"},
      // The tool's own.
      {platform::kNotARegularFile, "it is not a regular file"},
      {platform::kTooManyWorkingFiles, "too many working files"},
      {platform::kFolderInUse, "another run of this tool is using it"},
      {platform::kNoKernelCopy, "the system cannot copy these files itself"},
      {platform::kNoHardLinks, "the drive has no second names for files"},
      {platform::kOpenInAnotherProgram, "it is open in another program"},
      {platform::kChecksumMismatch, "a checksum does not match"},
      {platform::kUnknownCompression, "it uses a compression this tool does not know"},
      {platform::kCompressionNotBuiltIn,
       "it uses a compression this build of the tool cannot read"},
      {platform::kNotADatabase, "it is not a database this tool can read"},
      {platform::kDatabaseInUse, "another program is using it"},
  };
  for (const auto& [error, expected] : words) {
    const std::string said = platform::describeError(error);
    checks.expect(said == expected, "describeError(" + std::to_string(error) + ") is \"" + said +
                                        "\", not \"" + expected + "\"");
  }
}

}  // namespace

// Built at the first call and kept until the program ends, so references to it stay good. A name
// here also becomes part of a test's name and of a folder's, so it should be unique and made of
// letters and digits.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"CreatesOnlyANewFile", createsOnlyANewFile},
      {"NeverTakesATakenName", neverTakesATakenName},
      {"TellsAFolderFromAFile", tellsAFolderFromAFile},
      {"RenamesWithAndWithoutReplacing", renamesWithAndWithoutReplacing},
      {"MakesAHardLink", makesAHardLink},
      {"SaysWhenTheDriveHasNoHardLinks", saysWhenTheDriveHasNoHardLinks},
      {"NeverFollowsASymbolicLinkWhenCreating", neverFollowsASymbolicLinkWhenCreating},
      {"SyncsFilesAndFolders", syncsFilesAndFolders},
      {"LocksAFolderAgainstOtherProcesses", locksAFolderAgainstOtherProcesses},
      {"LocksADatabaseAgainstOtherProcesses", locksADatabaseAgainstOtherProcesses},
      {"RenamesOverAFileOpenInAnotherProgram", renamesOverAFileOpenInAnotherProgram},
      {"GoesOnAfterAShortWrite", goesOnAfterAShortWrite},
      {"ReportsAReadThatFailsMidway", reportsAReadThatFailsMidway},
      {"ReadsAndWritesEveryByte", readsAndWritesEveryByte},
      {"ReadsAtAnOffset", readsAtAnOffset},
      {"ListsAFoldersNames", listsAFoldersNames},
      {"WordsEveryReasonAlike", wordsEveryReasonAlike},
  };
  return table;
}

// Runs one case in a new folder and gives back what it recorded. The generator is seeded once per
// process, and its number keeps a run from meeting a folder that an earlier run left behind.
Checks runCase(const Case& contractCase, const fs::path& parent) {
  static std::mt19937_64 random{std::random_device{}()};
  const fs::path before = fs::current_path();
  // Made absolute before the current folder changes: a relative parent would mean another place
  // once the case runs.
  const fs::path folder = fs::absolute(parent) / ("zorv-contract-" + contractCase.name + "-" +
                                                  std::to_string(random() % 1000000000));
  Checks checks;
  std::error_code failed;
  fs::create_directories(folder, failed);
  if (!failed) {
    fs::current_path(folder, failed);
  }
  if (failed) {
    // Without its folder the case is not run, since it would write its files into the caller's
    // folder. The lack counts as a failure, not as a skip.
    checks.expect(false, "a folder for the case: " + folder.string() + ": " + failed.message());
    return checks;
  }
  contractCase.run(checks);
  // Goes back before the removal, because Windows does not remove a folder that is a process's
  // current one. The next case may also take its parent from the current folder.
  fs::current_path(before);
  fs::remove_all(folder, failed);  // a folder this process holds a lock in may have to stay
  return checks;
}

// Called first by the program's main. No value means that this is an ordinary run, and a value is
// the exit code to end with at once. The modes are the words that the cases pass to startHelper.
std::optional<int> runHelper(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0] != kHelper) {
    return std::nullopt;
  }
  const std::vector<std::string> words(arguments.begin() + 1, arguments.end());
  const std::string mode = words.empty() ? "" : words[0];
  if (mode == "exit") {
    return 0;
  }
  if (mode == "try-lock") {
    return lockCode(platform::lockFolder(".", "level.dat.lock"));
  }
  if (mode == "hold-lock") {
    // The lock lasts as long as this process, so nothing has to keep it. The code is returned only
    // if nobody kills the helper first.
    const int code = lockCode(platform::lockFolder(".", "level.dat.lock"));
    // Written whether or not the lock was taken: it says that the attempt is over. The parent
    // learns from a third process whether the lock is really held.
    writeFile("holding", {});
    // Far longer than the parent needs, yet limited, so a helper whose parent has gone ends by
    // itself.
    form::sleepMs(30000);
    return code;
  }
  if (mode == "try-database-lock") {
    return databaseLockCode();
  }
  if (mode == "hold-database-lock") {
    const int code = databaseLockCode();
    writeFile("holding", {});
    form::sleepMs(30000);
    return code;
  }
  // Called with words such as hold, target, 300: the file to hold and the milliseconds to hold it
  // for.
  if (mode == "hold" && words.size() == 3) {
    form::Made<form::Undo> held = form::holdOpen(words[1]);
    if (!held.value) {
      return 2;
    }
    // The marker goes beside the file, as target.held, and only once the file is open. The parent
    // waits for that name.
    writeFile(words[1] + ".held", {});
    // held is still in scope during the sleep, and its Undo closes the file when the function
    // returns.
    form::sleepMs(std::stoi(words[2]));
    return 0;
  }
  // An unknown mode, or hold with the wrong number of words. 3 is none of the lock codes, so a
  // misspelt mode can't pass for the result of a lock.
  return 3;
}

}  // namespace contract
