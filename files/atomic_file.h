// A file that appears at its path whole or not at all: the bytes go to a
// temporary file beside the target, reach the disk, and are renamed over it,
// so a failed or interrupted export never leaves half a file behind.
#pragma once

#include <sys/types.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace stdcheck {

class AtomicFile {
  public:
    // `path`: the target, a UTF-8 file-system path. Nothing touches the disk
    // before open().
    explicit AtomicFile(std::string path);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file. "" on success, else the one-line reason. A
    // target that is a directory or not a regular file, or that the user may
    // not write, is refused here, before any work is spent on it. A symbolic
    // link is followed, so the file it names is replaced and the link stays.
    std::string open();

    // The temporary file's name, for a writer that opens files by name; it
    // must write into the existing file, not replace it.
    const std::string& temp_path() const { return temp_path_; }
    // Buffered output into the temporary file; a failed write shows in
    // commit().
    std::ostream& stream() { return stream_; }

    // Flushes and syncs the temporary file and renames it over the target. ""
    // on success; else the reason, with the temporary file removed and the
    // target as it was.
    std::string commit();

    // "无法写入 PATH：WHY", on one line whatever the path holds.
    std::string failure(std::string_view why) const;

  private:
    // Output straight to the descriptor, remembering the first error.
    class FileBuffer : public std::streambuf {
      public:
        void attach(int fd);
        int error() const { return error_; }

      protected:
        int_type overflow(int_type ch) override;
        std::streamsize xsputn(const char* data, std::streamsize size) override;
        int sync() override;

      private:
        bool write_all(const char* data, std::size_t size);
        bool drain();
        int fd_ = -1;
        int error_ = 0;
        std::vector<char> buffer_;
    };

    std::string fail(int error);
    void discard();

    std::string path_;    // as given, for messages
    std::string target_;  // the file to replace: the path with a symbolic link followed
    std::string temp_path_;
    int fd_ = -1;
    mode_t mode_ = 0;
    bool committed_ = false;
    FileBuffer buffer_;
    std::ostream stream_{&buffer_};
};

// Puts `bytes` at `path` through an AtomicFile. "" on success, else the
// one-line reason, with the target as it was.
std::string write_file_whole(const std::string& path, std::string_view bytes);

// Removes the temporary file of every AtomicFile not yet committed or
// discarded: for an end that runs no destructor (a second Ctrl+C). Any thread.
void remove_unfinished_files();

}  // namespace stdcheck
