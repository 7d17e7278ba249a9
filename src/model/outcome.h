#pragma once

#include <QString>

#include <new>

// What an operation that the user's data can make fail gives back: success, or the
// German message that names the entry or line at fault.
class [[nodiscard]] Outcome
{
public:
    static Outcome success() { return Outcome(QString()); }
    static Outcome failure(QString message) { return Outcome(std::move(message)); }

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString &message() const { return m_message; }

private:
    explicit Outcome(QString message) : m_message(std::move(message)) {}

    QString m_message;
};

// Runs an operation on the user's data, turning an allocation failure anywhere in it into a
// refusal: a hostile file must not end the program, and the caller changes nothing before
// the operation succeeded.
template <typename Operation>
Outcome refusedWhenOutOfMemory(Operation &&operation)
{
    try {
        return operation();
    } catch (const std::bad_alloc &) {
        return Outcome::failure(QStringLiteral("Der Arbeitsspeicher reicht dafür nicht aus; nichts wurde geändert."));
    }
}
