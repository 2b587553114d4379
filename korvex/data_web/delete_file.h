#pragma once
// Deletes one file, plainly or securely: a secure delete overwrites the file with random bytes and
// then zeros for `loop` passes, renames it to a fresh random name in its directory and deletes it
// under that name. Sends done or failed and finishes in the enter hook; file-system errors are
// thrown out of the hook, so neither event is sent and the action stays unfinished.
//
// A secure delete erases only the one file the path names itself: a symbolic link, a file with
// other hard links, or a path that comes to name another file during the erase is refused (failed
// is sent and the reason logged), and nothing outside that file is written, renamed or deleted.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "korvex/host/runtime/action.h"

namespace korvex {

class DeleteFile final : public Action {
public:
    static constexpr std::string_view kClassName = "DeleteFile";

    /// Fills the whole span with fresh unpredictable bytes; throws when it cannot.
    using RandomFill = std::function<void(std::span<unsigned char>)>;
    /// The steps of an erase that an observer sees: a pass that has reached the medium, or the
    /// rename to the fresh name (before the delete under it).
    enum class EraseStep { Random, Zero, Renamed };
    /// Called after each step with the erased file's size at that moment.
    using StepObserver = std::function<void(EraseStep, std::uint64_t size)>;
    /// How an erase ended: erased, or refused with the reason (no exception: a refusal is an
    /// outcome the action reports with failed).
    struct EraseOutcome {
        bool erased = false;
        std::string refusal;
        explicit operator bool() const { return erased; }
    };

    /// Path of the file to delete; unbound is no file (failed).
    TextParam pathToFile;
    /// Overwrite, rename and delete instead of a plain delete.
    BoolParam secureDelete{false};
    /// Overwrite passes of a secure delete (random, then zeros); 0 or less: none.
    IntParam loop{2};
    /// Sent when the file was deleted.
    EventParam done;
    /// Sent when no regular file exists at the path (a directory is not a file).
    EventParam failed;

    void describe(Fields& f) override;
    void on_enter() override;

    /// Overwrites, renames and deletes the regular file at `path`, writing whole blocks of
    /// `blockSize` bytes (> 0), so that each pass covers the length rounded up to a block. Each pass
    /// is synced to the medium before the next. The new name is 8 + "." + 3 random characters of
    /// [a-z0-9] drawn from `random`, and the rename never replaces an existing file.
    ///
    /// The file is opened once, without following a link, and every pass writes through that one
    /// descriptor; the rename and the delete go through the directory opened with it. Refused,
    /// with nothing written: a symbolic link, anything but a regular file, a file with more than one
    /// link. Refused before the rename (the passes done stay on the file, wherever it now is) or
    /// before the delete (the other file is moved back): a path that no longer names the file
    /// opened. Throws std::system_error naming the operation and the path for file-system errors.
    [[nodiscard]] static EraseOutcome TwoPassFileErase(const std::filesystem::path& path, std::int32_t blockSize,
                                                       const RandomFill& random, std::int32_t loop,
                                                       const StepObserver& observer = {});

    /// OpenSSL's CSPRNG, one request per call.
    static void fill_random(std::span<unsigned char> bytes);
    /// A new generator over OpenSSL's CSPRNG that draws 64 KiB at a time and hands each byte out
    /// once; the action uses one per secure delete.
    static RandomFill pooled_random();
    /// A random file name of the form "xxxxxxxx.xxx" over [a-z0-9], drawn without bias.
    static std::string random_file_name(const RandomFill& random);
};

}  // namespace korvex
