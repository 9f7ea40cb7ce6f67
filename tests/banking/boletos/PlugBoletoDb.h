#pragma once
// The database world of the slip-registration tests: the slip-form world with three open titles
// (8101 and 8107 of bank 237 on account 8101, 8102 of bank 341 on account 8102), the accounts'
// remittance kinds ("PG" and "PA"), the managers' titles query and bank-observation query over them,
// the TLS fake of the service with the settings pointing at it, and a progress log.
#include "FakePlugBoleto.h"
#include "TestSupport.h"
#include "MundoBoletoDb.h"
#include "ScopedSettings.h"

#include "platform/db/Query.h"
#include "platform/ui/Progress.h"

#include <QColor>
#include <memory>

namespace kavro::banking::boletos::testes {

class PlugBoletoDb : public MundoBoletoDb {
protected:
    void SetUp() override;
    void TearDown() override;

    // The titles query opened over the titles (in key order), with the certificate's expiry and days.
    db::Query& titulos(const QList<int>& chaves = {8101, 8102, 8107}, const QDate& vencimento = QDate(2099, 1, 1), int aviso = 0);
    // The registered titles query of the managers: key, value, id and the company's tax id.
    db::Query& registrados(const QList<int>& chaves = {8101, 8102, 8107});
    db::Query& observacoes() { return *observacoes_; }

    // The titles' ids in key order ("" for null).
    QStringList ids(const QList<int>& chaves = {8101, 8102, 8107}) const;
    void defineId(int titulo, const QString& id) const;
    // The history rows as "title|result|message".
    QStringList historico() const;
    // Every text of the history rows joined.
    QString textosHistorico() const;
    // The log's lines with their colour: "R:" red, "G:" green, "K:" black.
    QStringList linhasLog() const;

    std::unique_ptr<test::ScopedSettings> settings;
    std::unique_ptr<test::FakePlugBoleto> fake;
    std::unique_ptr<ui::RecordingProgress> log;

private:
    std::unique_ptr<db::Query> titulos_;
    std::unique_ptr<db::Query> observacoes_;
};

} // namespace kavro::banking::boletos::testes
