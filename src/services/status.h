#pragma once
// Status: the outcome of an operation of the core libraries, on the model of LevelDB's Status.
//
// An OK status holds nothing and costs one null pointer; a failure holds a code saying what kind of
// fault it is, the context it happened in (usually a file's path, or an object's name such as a
// table or a server), and a detail in the words of whatever failed (an SQLite message, a libpq
// message, an errno text). The core never words a failure for the user: the GUI layer, or one
// wording function per library, turns a Status into the sentence a user reads (see message()).
//
// Copying is cheap (a shared pointer); a Status is a value and may cross threads.
#include <QString>

#include <memory>

class Status {
public:
    enum class Code {
        Ok = 0,
        NotFound,     // the file, row or object does not exist
        NotAFile,     // it exists but is not a regular file (a folder, a FIFO, a device, a socket)
        OutsideRoot,  // a link or a name leads outside the folder it must stay in
        Corrupt,      // the content is there but is not what it must be (format, schema, checksum)
        InvalidInput, // an argument or a setting that cannot be used
        IoError,      // the disk refused: cannot open, read or write, permission
        NoSpace,      // the disk or the quota is full
        Busy,         // another program holds a lock; trying again later may work
        Unsupported,  // a version, character set or feature this build does not know
        Refused,      // a peer (the results server) refused the request for good
        Unavailable,  // a peer cannot be reached now; trying again later may work
        Cancelled,    // stopped on request
    };

    Status() = default;

    static Status ok() { return {}; }
    static Status error(Code code, const QString& context, const QString& detail = {}) {
        return Status(code, context, detail);
    }
    static Status notFound(const QString& context, const QString& detail = {}) {
        return error(Code::NotFound, context, detail);
    }
    static Status notAFile(const QString& context, const QString& detail = {}) {
        return error(Code::NotAFile, context, detail);
    }
    static Status corrupt(const QString& context, const QString& detail = {}) {
        return error(Code::Corrupt, context, detail);
    }
    static Status invalid(const QString& context, const QString& detail = {}) {
        return error(Code::InvalidInput, context, detail);
    }
    static Status ioError(const QString& context, const QString& detail = {}) {
        return error(Code::IoError, context, detail);
    }
    static Status noSpace(const QString& context, const QString& detail = {}) {
        return error(Code::NoSpace, context, detail);
    }
    static Status busy(const QString& context, const QString& detail = {}) {
        return error(Code::Busy, context, detail);
    }
    // A failed system call's errno for context: a full disk or quota is NoSpace, a missing file
    // NotFound, a folder where a file was meant NotAFile, a lock Busy, anything else IoError; the
    // detail is the system's own words for the errno.
    static Status fromErrno(int errnoValue, const QString& context);

    bool isOk() const { return !m_state; }
    explicit operator bool() const { return isOk(); }
    Code code() const { return m_state ? m_state->code : Code::Ok; }
    bool is(Code code) const { return this->code() == code; }

    // The file or object the failure concerns (empty when OK or when none applies).
    QString context() const { return m_state ? m_state->context : QString(); }
    // What failed said in its own words (empty when OK).
    QString detail() const { return m_state ? m_state->detail : QString(); }

    // The same failure seen from further up: a new context in front, the old one kept in the detail.
    Status withContext(const QString& outer) const;

    // "context: detail", for logs and for tests; not a sentence for the user.
    QString toString() const;

    // The failure in a sentence a user reads (Traditional Chinese under a Chinese locale), naming the
    // context: the one wording of the codes shared by the libraries that have no wording of their own.
    QString message() const;

    static const char* codeName(Code code);

private:
    struct State {
        Code code;
        QString context;
        QString detail;
    };
    Status(Code code, const QString& context, const QString& detail)
        : m_state(std::make_shared<const State>(State{code, context, detail})) {}
    std::shared_ptr<const State> m_state;
};

// Runs an expression that gives a Status and returns it from the calling function when it failed.
#define TAMO_RETURN_IF_ERROR(expr)                                                                                     \
    do {                                                                                                               \
        if (Status _tamo_status = (expr); !_tamo_status.isOk())                                                        \
            return _tamo_status;                                                                                       \
    } while (false)
