/*
 * Registers a copy of the default SQLite file system whose open routine wraps each file: SQLite
 * holds the wrapper, and the wrapper passes calls on to the real handle stored right behind it.
 * The read-only flag is looked at when a file is opened, the full flag at each write, so a disk
 * can fill up under a database that is already open. The flags, the count and the method table
 * live in the FailingDisk and are shared by its files, so connections opened through it must be
 * closed before it is destroyed.
 */
#pragma once
// A disk that fills up or turns read-only on demand, for the store's tests: while it lives, every
// SQLite file is opened through a shim of the default file system. full() makes each write fail
// as a full disk would; readOnly() makes every database opened from then on readable only, as an
// immutable file or a read-only mount would.
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fltest {

class FailingDisk {
public:
    FailingDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        // Starting from a copy keeps the default routines for whatever is not replaced below, such
        // as deleting files.
        vfs_ = *real_;
        vfs_.zName = "fistline-failing-disk";
        // SQLite allocates this many bytes per file before calling open, so it has to cover the
        // wrapper and the real handle behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.pAppData = this;
        vfs_.xOpen = &FailingDisk::open;
        EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
    }
    ~FailingDisk() {
        // The default is put back first, so SQLite goes straight from one default to the other
        // before the shim is taken off its list.
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&vfs_);
    }
    // SQLite keeps the address of vfs_, and pAppData points back to this object, so a copy would
    // leave both referring to the original.
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

    void full(bool on) { full_ = on; }
    void readOnly(bool on) { readOnly_ = on; }
    // Writes refused so far.
    int refused() const { return refused_; }

private:
    struct File {
        // Has to stay the first member: SQLite passes sqlite3_file pointers, and the casts below
        // turn them back into File.
        sqlite3_file base;
        sqlite3_file* real;
        FailingDisk* disk;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static FailingDisk* disk(sqlite3_file* f) { return reinterpret_cast<File*>(f)->disk; }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<FailingDisk*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        // Stays null unless the real open supplies methods, which tells SQLite that there is
        // nothing to close.
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->disk = self;
        // Applies to main database files only; journals and temporary files keep the flags they
        // came with.
        if (self->readOnly_ && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE)) {
            // As the default file system does with an immutable file: it opens it for reading only.
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        // Called with real_ and not the shim, so the default routine finds its own pAppData.
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        // Tests the methods instead of rc, because a failed open may still leave a handle that
        // SQLite must close through the wrapper.
        if (file->real->pMethods) {
            // The copy also keeps the version number of the table, by which SQLite decides whether
            // it may call the shared-memory and fetch methods.
            self->methods_ = *file->real->pMethods;
            // These lambdas capture nothing, so they convert to the plain function pointers SQLite
            // needs and find their file through the handle.
            self->methods_.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            self->methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), p, n, at);
            };
            self->methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
                // Refused before the real file is reached, so no part of the block is written.
                // Reads, truncation and syncing still go through on a full disk.
                if (disk(f)->full_) {
                    ++disk(f)->refused_;
                    return SQLITE_FULL;
                }
                return real(f)->pMethods->xWrite(real(f), p, n, at);
            };
            self->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
                return real(f)->pMethods->xTruncate(real(f), n);
            };
            self->methods_.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            self->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
                return real(f)->pMethods->xFileSize(real(f), n);
            };
            self->methods_.xLock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xLock(real(f), l);
            };
            self->methods_.xUnlock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xUnlock(real(f), l);
            };
            self->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            self->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            self->methods_.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            self->methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend,
                                        void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
            };
            self->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            self->methods_.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
            self->methods_.xShmUnmap = [](sqlite3_file* f, int del) {
                return real(f)->pMethods->xShmUnmap(real(f), del);
            };
            self->methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
                return real(f)->pMethods->xFetch(real(f), at, n, out);
            };
            self->methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 at, void* p) {
                return real(f)->pMethods->xUnfetch(real(f), at, p);
            };
            file->base.pMethods = &self->methods_;
        }
        return rc;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    bool full_ = false;
    bool readOnly_ = false;
    int refused_ = 0;
};

} // namespace fltest
