#pragma once
#include <QString>

// A tiny file system (tmpfs) of the test's own, mounted on a folder, to be filled to its last
// block or made read-only. Mounting needs rights a test may not have: prepare() is called
// from main() before any thread starts and moves the test program into a mount namespace of
// its own, so nothing it mounts outlives it or shows outside; where that is refused,
// mounted() is false and the test skips.
class SmallDisk
{
  public:
    static bool prepare();

    explicit SmallDisk(const QString& folder, int kilobytes = 256);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Fills the disk with a file of its own until only `blocks` blocks are left free.
    bool fill(int blocks = 0);
    // Free blocks as the system reports them.
    qint64 freeBlocks() const;
    // Makes the whole disk read-only (new files, renames and writes refused).
    bool readOnly();
    // Marks one file on it immutable: it may not be replaced, renamed or removed.
    static bool immutable(const QString& file, bool on);

  private:
    QString folder_;
    bool mounted_ = false;
};
