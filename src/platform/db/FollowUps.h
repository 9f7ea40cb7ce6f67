#pragma once
// The steps that follow the commit of a user's action (the screen refreshed, a file stored, a line of
// the log, a print, a disk setting put back): what the commit wrote stays whatever they do. A step
// that fails ends the action with FollowUpError, whose message says what was kept, which step was not
// done and why:
//   <kept>, mas a etapa "<step>" não foi executada: <reason>
// The original failure is logged with its technical text.
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>

namespace kavro::db {

class FollowUpError : public Error {
public:
    FollowUpError(const QString& kept, const QString& step, const QString& reason);
    ~FollowUpError() override;
    const QString& kept() const noexcept { return kept_; }
    const QString& step() const noexcept { return step_; }
    const QString& reason() const noexcept { return reason_; }

private:
    QString kept_;
    QString step_;
    QString reason_;
};

// The steps after one commit; `kept` says, for the clerk, what the commit wrote ("A nota de entrada
// 123 foi gravada"). Made empty, it runs the steps of an action whose commit is still to come as they
// are (their failures pass on untouched) until committed() names what the commit kept.
class FollowUps {
public:
    FollowUps() = default;
    explicit FollowUps(QString kept) : kept_(std::move(kept)) {}

    void committed(const QString& kept) { kept_ = kept; }
    bool afterCommit() const noexcept { return !kept_.isEmpty(); }
    // Runs `work`; after the commit any failure becomes FollowUpError naming `step` (a silent abort:
    // "a etapa foi interrompida."; a FollowUpError of a step inside it passes on as it is).
    void run(const QString& step, const std::function<void()>& work) const;
    const QString& kept() const noexcept { return kept_; }

private:
    QString kept_;
};

// Inside a catch: the failure being handled as a text for the clerk (an Error's message, else the
// exception's own text).
QString currentFailureText();

} // namespace kavro::db
