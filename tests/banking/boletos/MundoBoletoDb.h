#pragma once
// The database world of the slip-form tests: two companies and one not permitted, banks 237, 341,
// 104 and 756 with agencies and accounts (one with its own address, one with a correspondent account
// of bank 104), collection kinds and a portfolio, two clients (one with a billing address), two notes
// with their orders, open, settled and non-collection titles, abatement instructions, and the
// connection under "Data_Base". Keys from 8100 on.
#include "TestDatabase.h"

#include "platform/ui/DialogService.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace kavro::banking::boletos::testes {

class MundoBoletoDb : public kavro::test::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The slip e-mail of company 81: the notification process with its sender, the stored text, the
    // switch (company 83 without it), the clients' entities, three financial addresses of the first
    // client and none of the second.
    void dadosEmailBoleto() const;
    // The message of the kavro::Error that `f` raises; empty (and a failure) when it raises none.
    static QString erroLevantado(const std::function<void()>& f);
    // The IN-list key's numbers (the key emptied first).
    void chave(int chave, const QList<double>& numeros) const;
    std::unique_ptr<ui::ScopedScriptedDialogs> dialogos;
};

// The text of a PDF file through pdftotext, the options given before the file.
QString textoPdfBoleto(const QString& pdf, const QStringList& opcoes = {QStringLiteral("-layout")});

} // namespace kavro::banking::boletos::testes
