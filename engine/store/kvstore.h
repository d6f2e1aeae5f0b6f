#pragma once
// Persistent key-value store for the saved progress.
//
// One SQLite database, "progress.db", in a data directory. Every entry is held in memory; writes
// are cheap and stay in memory until save() commits them in one transaction (WAL journal,
// synchronous=FULL), so a process killed at any moment leaves a readable file holding at least
// everything saved before. An orderly close() (and the destructor) saves too.
//
// Integers and texts are distinct: reading an integer stored as text, or a text stored as an
// integer, yields the default. There is no delete and no presence test; the default of a read
// stands for an absent key.
//
// A file at the path that is not one of our databases (not SQLite, damaged, or SQLite without our
// application id and table) is traced and renamed to "progress.db.damaged-<UTC time>[-n]", never
// overwritten; the store then starts empty. If the directory or file cannot be used at all, the
// store traces it and keeps working in memory; save() then returns false.
//
// A save that fails (a full disk, a file made read-only) keeps every unsaved write in memory and
// says why in saveError(); the next save() tries again, reopening the file when it could only be
// read, so nothing is lost once the file can be written again.
//
// Symbolic links are followed in the data directory's path (a home may be one) but never at the
// file itself or its journals.
//
// The directory is created with mode 0700 and the files are kept at 0600 whatever the umask.
// Main thread only: nothing here is locked.
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Context;
class World;

class KeyValueStore {
public:
    static constexpr std::string_view kFileName = "progress.db";

    // $XDG_DATA_HOME/fistline when that is set to an absolute path, else $HOME/.local/share/fistline
    // (the home from the user database when HOME is unset). Empty when no home can be found.
    static std::filesystem::path defaultDataDir();

    // A store held in memory only, by choice: save() has nothing to do and returns true.
    KeyValueStore();
    // Opens (or creates) dataDir/progress.db; see open().
    explicit KeyValueStore(const std::filesystem::path& dataDir);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Closes the current file (saving it) and loads dataDir/progress.db in place of the values held
    // so far. Returns whether the store is backed by the file; on false it traces why and keeps
    // working in memory, starting from the defaults.
    bool open(const std::filesystem::path& dataDir);
    // Saves and closes the file; false when unsaved writes could not be saved. Values stay
    // readable; later writes are kept in memory only and save() reports them as not saved.
    bool close();

    int getInt(std::string_view key, int defaultValue) const;
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key, std::string_view defaultValue) const;
    void setString(std::string_view key, std::string_view value);

    // Makes every write so far durable. False (with a trace) when it could not.
    bool save();

    bool isPersistent() const { return db_ != nullptr; }
    // Writes that save() would make durable.
    bool hasUnsavedChanges() const { return db_ != nullptr && !dirty_.empty(); }
    // Why the last save() of a persistent store failed (the file is filePath()); empty once one
    // succeeds.
    const std::string& saveError() const { return saveError_; }
    // Why the last open() left the store in memory; empty when it did not.
    const std::string& unavailableReason() const { return unavailable_; }
    // Where the last open() moved a file it could not read, and why; empty when it moved none.
    const std::filesystem::path& setAsideAs() const { return setAsideAs_; }
    const std::string& setAsideReason() const { return setAsideReason_; }
    // dataDir/progress.db of the last open(), empty for a memory store.
    const std::filesystem::path& filePath() const { return file_; }

    // The session's store, as game code reaches it: KeyValueStore::of(*world()).getInt(...).
    // The application installs one opened on its data folder; until then a session gets a
    // memory store of its own.
    static KeyValueStore& of(Context& context);
    static KeyValueStore& of(const World& world);

    using Value = std::variant<int, std::string>;
    // Every value held, by key (a recording starts from them).
    const std::map<std::string, Value, std::less<>>& entries() const { return entries_; }

    struct Db;

private:
    bool openFile();
    bool connect(std::unique_ptr<Db>& db, std::string& reason);
    bool reconnect();
    void saveFailed(std::string reason);
    bool setAside(const std::string& reason);
    void fail(std::string reason);
    void set(std::string_view key, Value value);

    std::map<std::string, Value, std::less<>> entries_;
    std::set<std::string, std::less<>> dirty_;
    std::unique_ptr<Db> db_;
    std::filesystem::path file_;
    // Why the store is not backed by a file when it should be; empty for a memory store by choice.
    std::string unavailable_;
    std::filesystem::path setAsideAs_;
    std::string setAsideReason_;
    std::string saveError_;
    // The connection could only read the file: the next save() opens it again.
    bool readOnly_ = false;
};

} // namespace eng
