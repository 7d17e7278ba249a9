#pragma once

#include <QString>

#include <new>

class MenuNode;

// What an operation that the user's data can make fail gives back: success, or the
// German message that names the entry or line at fault.
class [[nodiscard]] Outcome
{
public:
    static Outcome success() { return Outcome(QString()); }
    static Outcome failure(QString message) { return Outcome(std::move(message)); }
    // A refusal because of one entry, which the window can take the user to.
    static Outcome failure(QString message, const MenuNode *entry)
    {
        Outcome outcome(std::move(message));
        outcome.m_entry = entry;
        return outcome;
    }

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString &message() const { return m_message; }
    // The entry a refusal names, where it names one the operation knew as a node; nullptr
    // otherwise.
    const MenuNode *entry() const { return m_entry; }

private:
    explicit Outcome(QString message) : m_message(std::move(message)) {}

    QString m_message;
    const MenuNode *m_entry = nullptr;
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
