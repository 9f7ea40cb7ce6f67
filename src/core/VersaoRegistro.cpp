#include "core/VersaoRegistro.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

namespace kavro::core {

namespace {

struct TabelaVersao {
    const char* tabela;
    const char* chave;
};

TabelaVersao tabelaVersao(TabelaVersionada t)
{
    switch (t) {
    case TabelaVersionada::NotaEntrada: return {"KAVRO_MAT.NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"};
    case TabelaVersionada::ItemEntrada: return {"KAVRO_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"};
    case TabelaVersionada::TituloPagar: return {"KAVRO_FIN.TITULO_PAGAR", "SEQUENCIAL_TITULO_PAGAR"};
    case TabelaVersionada::TituloPagarModalidade: return {"KAVRO_FIN.TITULO_PAGAR_MODALIDADE", "ID_TITULO_PAGAR_MODALIDADE"};
    }
    return {"", ""};
}

qint64 versaoLida(const QVariant& v) { return v.isNull() ? 0 : qint64(v.toDouble()); }

} // namespace

void confereVersaoRegistro(db::Query& registro, TabelaVersionada tabela, const QString& mensagem)
{
    // a row cached as an insert whose write failed is not stored yet: it has no version to compare
    if (registro.state() != db::DatasetState::Edit || registro.updateStatus() == db::UpdateStatus::Inserted)
        return;
    db::Field* versao = registro.findField(QStringLiteral("VERSAO_REGISTRO"));
    const TabelaVersao t = tabelaVersao(tabela);
    db::Field* chave = registro.findField(QString::fromLatin1(t.chave));
    if (!versao || !chave)
        return;
    db::Query q(registro.database());
    q.sql() << QStringLiteral("SELECT NVL(VERSAO_REGISTRO, 0) VERSAO FROM %1 WHERE %2 = :CHAVE")
                   .arg(QLatin1String(t.tabela), QLatin1String(t.chave));
    q.paramByName(QStringLiteral("CHAVE")).setValue(chave->oldValue());
    q.open();
    // versions only grow: one above the version read is another session's change; one below it is
    // this session's own write that was rolled back
    if (q.isEmpty() || versaoLida(q.field(0).value()) > versaoLida(versao->oldValue())) {
        ui::dialogs().error(mensagem);
        throw Abort();
    }
    versao->setAsFloat(double(versaoLida(q.field(0).value()) + 1));
}

QString versaoRegistroSet() { return QStringLiteral("VERSAO_REGISTRO = NVL(VERSAO_REGISTRO, 0) + 1"); }

QString versaoRegistroWhere()
{
    return QStringLiteral("AND (NVL(:OLD_VERSAO_REGISTRO, -1) = -1 OR NVL(VERSAO_REGISTRO, 0) <= NVL(:OLD_VERSAO_REGISTRO, 0))");
}

} // namespace kavro::core
