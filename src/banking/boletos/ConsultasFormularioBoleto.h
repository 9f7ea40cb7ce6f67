#pragma once
// The slip form's other queries: the company's parameters, the assignor company, the agencies of the
// title's accounts, the observation template, the look-ups of the observation markers, and the data of
// the slip e-mail.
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
// qryDadosEmail: the e-mail data of title :SEQUENCIAL_TITULO_RECEBER when its company sends slips by
// e-mail (ENVIAR_EMAIL_BOLETO 1): the stored text with its notification process, the client and the
// company; one row per related note, a row with a note first, the lowest number first.
QStringList sqlDadosEmailBoleto();
// qryEntidade: entity :id_entidade with its financial ("FI") e-mail addresses, in the order entered.
QStringList sqlEntidadeEmailBoleto();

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
