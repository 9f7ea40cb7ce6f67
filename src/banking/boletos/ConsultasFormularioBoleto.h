#pragma once
// The slip form's other queries: the company's parameters, the assignor company, the agencies of the
// title's accounts, the observation template, and the look-ups of the observation markers.
#include "banking/boletos/PreenchimentoBoleto.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QStringList>

namespace kavro::banking::boletos {

// Q_Parametros: KAVRO_VEN.PARAMETROS of :codigo_empresa.
QStringList sqlParametrosBoleto();
// Q_ParametrosFinanceiro: IMPRIME_COMPROVANTE_ENTREGA and CAMINHO_IMAGENS_COBREBEMX of :CODIGO_EMPRESA.
QStringList sqlParametrosFinanceiroBoleto();
// Q_DadosCedente: the assignor company of :EMPRESA (with billing method "METODO_E" company 1 reads
// company 3 and company 2 reads company 4).
QStringList sqlDadosCedenteBoleto();
// Q_AgenciaBoleto: one row, the agency and account of :SEQUENCIAL_CONTA_CORRENTE (columns ending in
// DEFAULT) and of :SEQ_CONTA_CORRESPONDENTE (ending in CORRESPONDENTE), and POSTO_AGENCIA of either.
QStringList sqlAgenciaBoleto();
// Q_Observacao_Banco: the observation of account :SEQUENCIAL_CONTA_CORRENTE when it uses its own,
// else that of bank :BANCO.
QStringList sqlObservacaoBanco();

// The look-ups of the fill on the database; the observation of an account and bank is read once a run.
class FontesBoletoBanco : public FontesBoleto {
public:
    explicit FontesBoletoBanco(db::Database db) : db_(std::move(db)) {}
    ObservacaoBanco observacao(const QVariant& banco, const QVariant& contaCorrente) override;
    QVariant numeroNota(double sequencialTitulo) override;
    QVariant numeroPedido(double sequencialTitulo) override;
    QVariantList codigoClienteAgente(double sequencialTitulo) override;

private:
    db::Database db_;
    QHash<QString, ObservacaoBanco> observacoes_;
};

} // namespace kavro::banking::boletos
