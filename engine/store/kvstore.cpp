/*
 * Keeps string keys with integer or text values in a map in memory and makes them durable in an
 * SQLite file. Opening creates or checks the file, reads its rows into the map and prepares the
 * statements; after that lookups touch memory alone, and setters change the map and note the key
 * as dirty. save() writes the dirty keys in one transaction and forgets them once it has
 * committed. A damaged or foreign file is renamed out of the way and replaced by a fresh one;
 * other failures to open leave the store working from memory with the cause in unavailable_.
 */
#include "engine/store/kvstore.h"

#include "engine/scene/context.h"
#include "engine/scene/world.h"

#include "engine/scene/trace.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace eng {
namespace {

// "Fist": marks a database as ours. The literal in kCreateSchema must match.
constexpr long long kApplicationId = 0x46697374;

// The value column has no declared type, so it has no affinity: a text "7" stays a text and an
// integer stays an integer, which keeps the two kinds distinct.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "PRAGMA application_id = 1181315956;"
    "PRAGMA user_version = 1;"
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value);"
    "COMMIT;";
constexpr const char* kSelectAll = "SELECT key, value FROM entries";
constexpr const char* kUpsert =
    "INSERT INTO entries (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirMode = 0700;
// These move along with a database that is set aside. The -shm file is not among them because
// setAside() deletes it: SQLite rebuilds that index from the log.
constexpr const char* kCompanions[] = {"-wal", "-journal"};

// sqlite3_close_v2 accepts a connection that still has unfinalized statements and puts off the
// real close until the last one is gone.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// With extended result codes on, the primary code sits in the low byte, so it is masked out first:
// 267 (SQLITE_CORRUPT_VTAB) & 0xff gives 11, SQLITE_CORRUPT.
bool isDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The message belongs to the connection's latest failed call, so build this text before making
// another call on the same connection or closing it. Without a handle, the generic text for the
// code is used.
std::string dbError(sqlite3* db, int rc) {
    return fmt::format("{} (code {})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
}

// On failure SQLite leaves s null, so out ends up empty and whatever statement it held before is
// finalized.
int prepare(sqlite3* db, const char* sql, StmtPtr& out, unsigned flags = 0) {
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &s, nullptr);
    out.reset(s);
    return rc;
}

// First column of the first row of a constant query; 0 / empty when it yields no row.
int queryInt(sqlite3* db, const char* sql, long long& out) {
    StmtPtr s;
    int rc = prepare(db, sql, s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    out = rc == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
    // An empty result counts as success with out set to 0; the remaining codes are real failures,
    // such as a lock or damage found while stepping.
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int queryText(sqlite3* db, const char* sql, std::string& out) {
    StmtPtr s;
    int rc = prepare(db, sql, s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    out.clear();
    if (rc == SQLITE_ROW) {
        // The text is fetched before its length, since sqlite3_column_bytes reports the size of
        // the converted text. A NULL column leaves out empty.
        if (auto* t = sqlite3_column_text(s.get(), 0))
            out.assign(reinterpret_cast<const char*>(t),
                       static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
    }
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string errnoText(int err) { return std::strerror(err); }

// Creating or renaming a file changes its directory, and that change survives a power cut only
// once the directory itself is synced. This is a best effort: a directory that cannot be opened is
// skipped and no error is reported.
void syncDir(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// mkdir -p, giving each directory it creates mode 0700 whatever the umask.
bool makeDirs(const std::filesystem::path& dir, std::string& reason) {
    std::filesystem::path p;
    // Builds the path one part at a time: /a/b is tried as /, /a and /a/b. Parts that exist
    // already answer EEXIST and keep the mode they have.
    for (const auto& part : dir) {
        // A trailing slash shows up as an empty last part.
        if (part.empty()) continue;
        p /= part;
        if (::mkdir(p.c_str(), kDirMode) == 0) {
            ::chmod(p.c_str(), kDirMode);
            syncDir(p.parent_path());
        } else if (errno != EEXIST) {
            reason = fmt::format("cannot create the data directory {}: {}", p.string(), errnoText(errno));
            return false;
        }
    }
    // EEXIST also comes back for a plain file of that name, so the end result is checked. stat
    // follows links, so a link to a directory is accepted here.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = fmt::format("the data directory {} is not a directory", dir.string());
        return false;
    }
    return true;
}

// A link at the file's path (or its journal's) would have us change or write what it points to,
// anywhere outside the data directory: refused, never followed.
bool refuseLinks(const std::filesystem::path& file, std::string& reason) {
    // lstat looks at the link itself rather than its target. Names that do not exist pass, as the
    // journals are absent most of the time on a first open.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string p = file.string() + suffix;
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            reason = fmt::format("{} is a symbolic link; it is not followed", p);
            return false;
        }
    }
    return true;
}

// Creates the file owner-only before SQLite sees it, so it is never readable by others, not even
// for a moment; an existing file is tightened to owner-only.
bool makeFile(const std::filesystem::path& file, std::string& reason) {
    if (!refuseLinks(file, reason)) return false;
    // O_EXCL makes creation and the test for an existing file one step: success means this call
    // made the file, and EEXIST leads to the checks below. The fchmod that follows restores bits
    // the umask may have removed.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (fd >= 0) {
        ::fchmod(fd, kFileMode);
        ::close(fd);
        syncDir(file.parent_path());
        return true;
    }
    if (errno != EEXIST) {
        reason = fmt::format("cannot create {}: {}", file.string(), errnoText(errno));
        return false;
    }
    struct stat st {};
    // A directory, pipe or device under this name is refused before SQLite tries to open it.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = fmt::format("{} is not a regular file", file.string());
        return false;
    }
    // The mask 07777 takes in the set-id and sticky bits too, so 04600 is also reset to 0600.
    // Failing to change the mode is only a warning, because a file of another owner may still be
    // readable.
    if ((st.st_mode & 07777) != kFileMode && ::chmod(file.c_str(), kFileMode) != 0)
        traceWarning("KeyValueStore: cannot make {} owner-only: {}", file.string(), errnoText(errno));
    return true;
}

// Called after set-up and after each successful save, when SQLite may have created journal files
// beside the database. Missing files and anything that is not a regular file are passed over.
void tightenModes(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string p = file.string() + suffix;
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != kFileMode)
            ::chmod(p.c_str(), kFileMode);
    }
}

// Renames without ever replacing an existing file. Returns 0 or an errno value.
int moveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // These two codes mean the kernel or file system lacks the flag; others, EEXIST among them,
    // are real answers and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// UTC keeps the name independent of the local time zone. The result is 8 digits, a hyphen and 6
// digits, 15 characters in all, well within the buffer.
std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

} // namespace

// Members are destroyed in reverse order, so the statements are finalized before conn closes. Keep
// conn first.
struct KeyValueStore::Db {
    DbPtr conn;
    StmtPtr upsert, begin, commit, rollback;
};

namespace {

// The verdict decides what openFile() does: Ours uses the entries read, Fresh gets the schema,
// SetAside is renamed away and replaced, and Unusable stays where it is while the store falls back
// to memory.
enum class Probe { Ours, Fresh, SetAside, Unusable };

// Separates a file whose content is bad from one that could not be read just now, for example
// because it is locked or the disk failed. Only the former may be moved away; the latter may hold
// good data.
Probe classify(int rc, sqlite3* db, const std::filesystem::path& file, std::string& reason) {
    if (isDamage(rc)) {
        reason = fmt::format("is damaged or not an SQLite database: {}", dbError(db, rc));
        return Probe::SetAside;
    }
    reason = fmt::format("cannot read {}: {}", file.string(), dbError(db, rc));
    return Probe::Unusable;
}

using Entries = std::map<std::string, std::variant<int, std::string>, std::less<>>;

// Decides whether the file is ours and, if so, reads every entry. Only reads: a file that is not
// ours must be set aside exactly as it was found.
Probe probe(sqlite3* db, const std::filesystem::path& file, Entries& out, std::string& reason) {
    long long appId = 0;
    int rc = queryInt(db, "PRAGMA application_id", appId);
    if (rc != SQLITE_OK) return classify(rc, db, file, reason);
    // 0 is what SQLite reports when no application id was ever set, so the schema is counted to
    // tell an empty file from someone else's. With 3 tables in it, the file is set aside.
    if (appId == 0) {
        long long objects = 0;
        rc = queryInt(db, "SELECT count(*) FROM sqlite_schema", objects);
        if (rc != SQLITE_OK) return classify(rc, db, file, reason);
        // No marker and nothing in it: a new file, or one whose creation was cut short.
        if (objects == 0) return Probe::Fresh;
        reason = "is an SQLite database of another program";
        return Probe::SetAside;
    }
    if (appId != kApplicationId) {
        reason = fmt::format("is an SQLite database of another program (application id {:#x})", appId);
        return Probe::SetAside;
    }
    std::string check;
    rc = queryText(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) return classify(rc, db, file, reason);
    // quick_check yields the single row "ok" for a sound database; otherwise the first row, the
    // one read here, describes a problem.
    if (check != "ok") {
        reason = fmt::format("is damaged: {}", check);
        return Probe::SetAside;
    }

    StmtPtr s;
    rc = prepare(db, kSelectAll, s);
    // The marker is ours but the query does not compile, which happens when the table or one of
    // its columns is absent.
    if (rc == SQLITE_ERROR) {
        reason = fmt::format("lacks the table of entries: {}", dbError(db, rc));
        return Probe::SetAside;
    }
    if (rc != SQLITE_OK) return classify(rc, db, file, reason);
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const auto* k = sqlite3_column_text(s.get(), 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "",
                        static_cast<size_t>(sqlite3_column_bytes(s.get(), 0)));
        switch (sqlite3_column_type(s.get(), 1)) {
        case SQLITE_INTEGER: {
            const long long v = sqlite3_column_int64(s.get(), 1);
            // Values are held as int, so 2147483648, one above INT_MAX, is skipped with a warning.
            // The row itself stays in the file until the key is set again and saved.
            if (v >= INT_MIN && v <= INT_MAX)
                out.emplace(std::move(key), static_cast<int>(v));
            else
                traceWarning("KeyValueStore: ignoring \"{}\": {} is not a 32-bit integer", key, v);
            break;
        }
        case SQLITE_TEXT: {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
            // The length comes from SQLite rather than from a terminator, so a text containing a
            // zero byte is read whole.
            out.emplace(std::move(key),
                        std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s.get(), 1))));
            break;
        }
        default:
            traceWarning("KeyValueStore: ignoring \"{}\": neither an integer nor a text", key);
            break;
        }
    }
    // The loop also ends on an error. Rows read up to then are dropped, so a partial set of
    // entries is not mistaken for the whole.
    if (rc != SQLITE_DONE) {
        out.clear();
        return classify(rc, db, file, reason);
    }
    return Probe::Ours;
}

} // namespace

KeyValueStore::KeyValueStore() = default;

// The result of open() is dropped here. After a failure the object still works from memory, and
// save() returns false.
KeyValueStore::KeyValueStore(const std::filesystem::path& dataDir) { open(dataDir); }

// Unsaved changes are written by close() before the connection goes.
KeyValueStore::~KeyValueStore() { close(); }

// Tries an absolute XDG_DATA_HOME, then HOME, then the user's entry in the password database. If
// none gives a directory the path is empty, which open() reports as a failure.
std::filesystem::path KeyValueStore::defaultDataDir() {
    // Relative values are invalid for the XDG variables and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "fistline";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h) {
        home = h;
    } else {
        std::vector<char> buf(16384);
        passwd pw{};
        passwd* found = nullptr;
        // getpwuid_r returns 0 even when the user has no entry, hence the test of found. The
        // strings in pw point into buf, so the directory is copied into home before buf goes away.
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (home.empty()) return {};
    return std::filesystem::path(home) / ".local" / "share" / "fistline";
}

bool KeyValueStore::open(const std::filesystem::path& dataDir) {
    // Must come before the clearing below: close() saves the previous file's pending changes,
    // which needs the old entries_, dirty_ and file_. It also sets unavailable_, which is then
    // cleared.
    close();
    entries_.clear();
    dirty_.clear();
    unavailable_.clear();
    setAsideAs_.clear();
    setAsideReason_.clear();
    file_.clear();
    saveError_.clear();
    readOnly_ = false;
    if (dataDir.empty()) {
        fail("no data directory");
        return false;
    }
    file_ = dataDir / kFileName;
    std::string reason;
    if (!makeDirs(dataDir, reason)) {
        fail(reason);
        return false;
    }
    return openFile();
}

// SQLite's NOFOLLOW refuses a link anywhere in the path, and a home folder may be one: the
// directory is resolved first, so only the file itself (and its journals) must not be a link.
bool sqlitePath(const std::filesystem::path& file, std::string& out, std::string& reason) {
    std::error_code ec;
    const std::filesystem::path parent = file.parent_path().empty() ? "." : file.parent_path();
    // canonical() fails on a path that does not exist, so makeDirs() has to run first. The file
    // name is added back unresolved, which lets SQLite still refuse a link there.
    const std::filesystem::path dir = std::filesystem::canonical(parent, ec);
    if (ec) {
        reason = fmt::format("cannot resolve the data directory {}: {}", parent.string(), ec.message());
        return false;
    }
    out = (dir / file.filename()).string();
    return true;
}

// Opens without SQLITE_OPEN_CREATE, so the file must exist already; openFile() sees to that with
// makeFile(). NOMUTEX leaves out SQLite's own locking, so two threads must not use the connection
// at once.
bool KeyValueStore::connect(std::unique_ptr<Db>& db, std::string& reason) {
    std::string path;
    if (!sqlitePath(file_, path, reason)) return false;
    db = std::make_unique<Db>();
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    // SQLite can hand back a handle even when opening fails; owning it at once gets it closed. The
    // error text is built before db.reset() because it reads from that handle.
    db->conn.reset(raw);
    if (rc != SQLITE_OK) {
        reason = fmt::format("cannot open {}: {}", file_.string(), dbError(raw, rc));
        db.reset();
        return false;
    }
    sqlite3_extended_result_codes(raw, 1);
    // Waits up to 2000 ms for another process's lock before a call gives up with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 2000);
    // Closing must not fold a foreign file's journal into it before it is set aside.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return true;
}

namespace {

// WAL with full sync: each commit is durable, and a kill at any point leaves a file that the next
// open recovers to its last commit. Then the statements every save runs.
int setUp(sqlite3* c, KeyValueStore::Db& db, bool fresh, const std::filesystem::path& file) {
    std::string mode;
    int rc = queryText(c, "PRAGMA journal_mode = WAL", mode);
    if (rc != SQLITE_OK) return rc;
    if (mode != "wal")
        traceWarning("KeyValueStore: {} cannot use a write-ahead log; using journal mode {}", file.string(),
                     mode);
    rc = sqlite3_exec(c, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && fresh) {
        // The script stops at its first failing statement, which may be after BEGIN. The
        // autocommit test finds such an open transaction and rolls it back, so the file stays
        // unmarked and is probed as Fresh next time.
        rc = sqlite3_exec(c, kCreateSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(c))
            sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = prepare(c, kUpsert, db.upsert, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare(c, "BEGIN IMMEDIATE", db.begin, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare(c, "COMMIT", db.commit, SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK) rc = prepare(c, "ROLLBACK", db.rollback, SQLITE_PREPARE_PERSISTENT);
    // The file is accepted as ours by now, so the setting made in connect() is undone and the last
    // close may fold the log into the database again.
    if (rc == SQLITE_OK) sqlite3_db_config(c, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return rc;
}

} // namespace

// Each round goes through makeFile(), connect(), probe() and setUp(). db_ and entries_ are
// assigned only after all of them succeed, so a failure part way leaves no half-loaded state.
bool KeyValueStore::openFile() {
    // A second round only follows a set-aside, on the fresh file that replaced it.
    for (int round = 0; round < 2; ++round) {
        std::string reason;
        if (!makeFile(file_, reason)) {
            fail(reason);
            return false;
        }
        std::unique_ptr<Db> db;
        if (!connect(db, reason)) {
            fail(reason);
            return false;
        }
        sqlite3* c = db->conn.get();

        Entries loaded;
        const Probe p = probe(c, file_, loaded, reason);
        if (p == Probe::Unusable) {
            fail(reason);
            return false;
        }
        if (p == Probe::SetAside) {
            // The connection is closed before the rename, so that SQLite no longer holds the file
            // and its journals when they move.
            db.reset();
            if (round > 0) {
                fail(fmt::format("{} {} right after it was created", file_.string(), reason));
                return false;
            }
            if (!setAside(reason)) return false;
            continue;
        }
        if (const int rc = setUp(c, *db, p == Probe::Fresh, file_); rc != SQLITE_OK) {
            fail(fmt::format("cannot set up {}: {}", file_.string(), dbError(c, rc)));
            return false;
        }
        tightenModes(file_);
        // Readable but not writable (immutable, another owner's, a read-only mount): the values
        // are there to play with; saving says why it cannot and tries again.
        readOnly_ = sqlite3_db_readonly(c, "main") == 1;
        if (readOnly_) traceWarning("KeyValueStore: {} can only be read", file_.string());
        entries_ = std::move(loaded);
        db_ = std::move(db);
        return true;
    }
    return false;
}

// Called by save() when the current connection is read-only, to see whether the file has become
// writable. A new connection replaces db_ only when it passes all checks; otherwise the old one
// stays, dirty_ is untouched and the next save tries again.
bool KeyValueStore::reconnect() {
    std::string reason;
    std::unique_ptr<Db> db;
    if (::access(file_.c_str(), W_OK) != 0) {
        reason = fmt::format("the file cannot be written: {}", errnoText(errno));
    } else if (refuseLinks(file_, reason) && connect(db, reason)) {
        sqlite3* c = db->conn.get();
        // The values in memory stand; the file only has to be ours still.
        Entries ignored;
        const Probe p =
            sqlite3_db_readonly(c, "main") == 1 ? Probe::Unusable : probe(c, file_, ignored, reason);
        int rc = SQLITE_OK;
        // SQLite may quietly open a file read-only when it cannot write, so this is tested besides
        // access(). A Fresh file counts as replaced, since the entries once loaded from it are
        // gone. Unusable without the read-only flag matches no branch and keeps the reason probe()
        // gave.
        if (sqlite3_db_readonly(c, "main") == 1)
            reason = "the file cannot be written";
        else if (p != Probe::Ours && p != Probe::Unusable)
            reason = "the file was replaced by another";
        else if (p == Probe::Ours && (rc = setUp(c, *db, false, file_)) != SQLITE_OK)
            reason = fmt::format("cannot set it up: {}", dbError(c, rc));
        else if (p == Probe::Ours) {
            db_ = std::move(db);
            readOnly_ = false;
            return true;
        }
    }
    saveFailed(std::move(reason));
    return false;
}

void KeyValueStore::saveFailed(std::string reason) {
    // Said once per cause: saving is tried again at every frame end.
    if (reason != saveError_) traceError("KeyValueStore: saving {} failed: {}", file_.string(), reason);
    // A successful save clears this text, so the same cause is reported again if it returns later.
    saveError_ = std::move(reason);
}

bool KeyValueStore::setAside(const std::string& reason) {
    const std::string from = file_.string();
    const std::string base = from + ".damaged-" + utcStamp();
    std::string to;
    int err = EEXIST;
    // Starting from EEXIST lets the loop run. The names tried are base, base-2, base-3 and so on
    // to base-1000; any result other than a taken name ends it, and running out of names leaves
    // EEXIST for the failure below.
    for (int n = 1; n <= 1000 && err == EEXIST; ++n) {
        to = n == 1 ? base : fmt::format("{}-{}", base, n);
        err = moveNoReplace(from, to);
    }
    if (err != 0) {
        fail(fmt::format("{} {}, and it cannot be set aside: {}", from, reason, errnoText(err)));
        return false;
    }
    // Its journal goes with it: left behind, it would be replayed into the new file.
    for (const char* suffix : kCompanions) {
        const std::string companion = from + suffix;
        struct stat st {};
        if (::lstat(companion.c_str(), &st) != 0) continue;
        // The suffix goes after the complete new name, including any -2, because SQLite looks for
        // a journal under its database's exact name. The set-aside copy can thus still be opened
        // with its last commits.
        if (const int e = moveNoReplace(companion, to + suffix); e != 0) {
            fail(fmt::format("{} {}; set aside as {}, but {} cannot be moved: {}", from, reason, to,
                             companion, errnoText(e)));
            return false;
        }
    }
    ::unlink((from + "-shm").c_str());
    syncDir(file_.parent_path());
    traceError("KeyValueStore: {} {}; set aside as {}; starting with defaults", from, reason, to);
    setAsideAs_ = to;
    setAsideReason_ = reason;
    return true;
}

// Leaves entries_ alone, so getters and setters go on working. With db_ null, set() stops noting
// dirty keys and save() returns false.
void KeyValueStore::fail(std::string reason) {
    db_.reset();
    unavailable_ = std::move(reason);
    traceError("KeyValueStore: {}; progress is kept in memory only and will not be saved", unavailable_);
}

// Returns false when the final save failed; the connection is dropped regardless. A repeated call
// finds no connection and returns true. The entries stay readable afterwards, but save() then
// fails with the reason set here.
bool KeyValueStore::close() {
    if (!db_) return true;
    const bool saved = save();
    db_.reset();
    readOnly_ = false;
    unavailable_ = fmt::format("{} was closed", file_.string());
    return saved;
}

int KeyValueStore::getInt(std::string_view key, int defaultValue) const {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return defaultValue;
    // Kinds are not converted: a key holding the text "7" gives the default, as a missing key
    // does.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) const {
    const auto it = entries_.find(key);
    if (it != entries_.end())
        if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

void KeyValueStore::setInt(std::string_view key, int value) { set(key, value); }

void KeyValueStore::setString(std::string_view key, std::string_view value) { set(key, std::string(value)); }

void KeyValueStore::set(std::string_view key, Value value) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), std::move(value));
    } else {
        // Setting the value already held costs no write at the next save. The comparison includes
        // the kind, so changing the integer 7 to the text "7" counts as a change.
        if (it->second == value) return;
        it->second = std::move(value);
    }
    // Only the key is queued; save() takes the value from entries_ at that time. Setting 1 and
    // then 2 before a save therefore writes a single row holding 2.
    if (db_ && dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

bool KeyValueStore::save() {
    if (!db_) {
        // A memory store by choice has nothing to make durable.
        if (unavailable_.empty()) return true;
        traceError("KeyValueStore: not saved: {}", unavailable_);
        return false;
    }
    if (dirty_.empty()) return true;
    if (readOnly_ && !reconnect()) return false;

    // Fetched after reconnect(), which may have replaced db_ and closed the earlier connection.
    sqlite3* c = db_->conn.get();
    std::string error;
    auto run = [&](sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        // Keeps the first error only, so a failing rollback does not hide the cause. The text is
        // taken before sqlite3_reset(), and the reset runs after failures too, leaving the
        // statement ready for the next save.
        if (rc != SQLITE_DONE && error.empty()) {
            error = dbError(c, rc);
            // The file turned read-only under us: the next save opens it again.
            if ((rc & 0xff) == SQLITE_READONLY) readOnly_ = true;
        }
        sqlite3_reset(s);
        return rc == SQLITE_DONE;
    };
    // IMMEDIATE takes the write lock here, so a busy database shows up before any row is written.
    bool ok = run(db_->begin.get());
    for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
        const auto entry = entries_.find(*it);
        if (entry == entries_.end()) continue;
        sqlite3_stmt* s = db_->upsert.get();
        const std::string& key = entry->first;
        // SQLITE_STATIC means SQLite does not copy the bytes; they must stay unchanged until the
        // statement has run. They belong to entries_, which this loop does not modify.
        sqlite3_bind_text64(s, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* v = std::get_if<int>(&entry->second)) {
            sqlite3_bind_int(s, 2, *v);
        } else {
            const std::string& t = std::get<std::string>(entry->second);
            sqlite3_bind_text64(s, 2, t.data(), t.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        ok = run(s);
        // Resetting a statement keeps its bindings, so they are cleared to leave no pointers into
        // entries_ behind.
        sqlite3_clear_bindings(s);
    }
    if (ok) ok = run(db_->commit.get());
    if (!ok) {
        // No transaction is open if BEGIN failed, and some errors make SQLite roll back by itself;
        // a ROLLBACK would then be an error of its own.
        if (!sqlite3_get_autocommit(c)) run(db_->rollback.get());
        saveFailed(std::move(error));
        return false;
    }
    // Reached only after the commit. On the failure path the keys stay dirty, so the next save
    // writes the whole set again.
    dirty_.clear();
    saveError_.clear();
    tightenModes(file_);
    return true;
}

KeyValueStore& KeyValueStore::of(Context& context) { return context.get<KeyValueStore>(); }
KeyValueStore& KeyValueStore::of(const World& world) { return of(world.context()); }

} // namespace eng
