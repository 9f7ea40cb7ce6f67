#pragma once
// Registering and querying the slips of receivable titles at the slip-registration service
// (PlugBoleto), as the fiscal-document managers do after invoicing: incluirBoletosPlugBoleto sends
// every title the service does not hold yet and stores the id it answers; consultarBoletosPlugBoleto
// asks for each registered title's situation and PDF and stores the PDF as the title's slip in
// KAVRO_FIN.TITULO_RECEBER_BOLETO. Every call is recorded through KAVRO_FIN.PKG_HISTORICO_PLUGBOLETO.
//
// With a progress log the routines write their lines there (red failures, green successes, black
// otherwise); without one they show message boxes and the registration raises its failures at the end.
#include "platform/ui/Progress.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kavro::db {
class Query;
}

namespace kavro::banking::boletos {

// The answer of the situation query of one title.
struct tplugBoleto {
    QString id_integracao;
    QString situacao;
};

// One history entry.
struct tLogBoleto {
    double sequencial_titulo_receber = 0;
    QString json_envio;
    QString json_retorno;
    QString resultado;
    QString mensagem;
};

// One slip to store.
struct TDadosBoleto {
    double sequencialTitulo = 0;
    double valorBoleto = 0;
    QString nomeArquivo;
    QString origem;
    QString justificativa;
    QByteArray arquivoBoleto;      // the PDF
};

// The certificate of the current title's collection parameters (certificado_boleto_vencimento and
// certificado_boleto_dias_aviso, both required): raises once it has expired (today on or after the
// expiry), warns while the days left are at most the warning days.
void verificarCertificadoPlugBoleto(db::Query& titulos);

// Registers every title of the dataset the service does not hold yet, one slip a request. A title
// with an id the service still knows is skipped; one whose id it no longer knows is cleared and sent
// again. Without a log, raises the failures' text at the end when there are any. Answers the lines
// written on the log (0 without one).
int incluirBoletosPlugBoleto(db::Query& titulos, db::Query& observacoes, const ui::Progress& log);

// The situation of the current title's slip: its id and situation, both empty when the service does
// not know it. An error of the request is raised.
tplugBoleto consultarSituacaoBoletoPlugBoleto(db::Query& titulos);

// For each registered title: its situation, the PDF request, and the PDF stored as its slip ("E-DOC":
// it replaces the title's earlier slips; "TITULOS_RECEBER": it is added to them). A slip in failure is
// discarded at the service and its id cleared. Each title's error is shown and recorded, and the run
// goes on with the next.
void consultarBoletosPlugBoleto(db::Query& titulos, const QString& modulo, const QString& origem,
                                const QString& justificativa, const ui::Progress& log);

// Discards the slip at the service and clears the id on every title that holds it. An HTTP error is
// raised.
void descartarBoletoPlugBoleto(db::Query& titulos, const QString& idIntegracao);

// The history entry through KAVRO_FIN.PKG_HISTORICO_PLUGBOLETO.INSERIR_LOG on the shared connection,
// with the software house's token masked; any error of it is ignored.
void gravarHistoricoPlugBoleto(const tLogBoleto& log);

// "pb_" + the date as "dd-mm-yyyy" + "_" + the id + ".pdf".
QString nomeArquivoPlugBoleto(const QDate& dia, const QString& idIntegracao);

// Stores the slip as a new row of the title (ORIGEM "M" for the module "FINANCEIRO", "A" for
// "GESTAO_VENDAS", else empty; the justification only for those two modules), the PDF's bytes bound
// as they are. With substituir, the title's earlier slips are deleted in the same unit of work. A
// database error is shown in a message box and answered False: nothing of the unit is kept.
bool gravarBoletoTitulo(const TDadosBoleto& dados, const QString& modulo, const QString& justificativa,
                        bool substituir = false);

// Deletes every stored slip of the title.
void excluirBoletosTitulo(double sequencialTitulo);

// Writes the service's id of the title (null when empty) and, when there is an id, the remittance
// kind of its account.
void gravarIntegracaoTitulo(const QString& idIntegracao, double sequencialTitulo, const QString& tipoRemessa);

// Installs these routines behind IImpressaoBoleto.h's IRotinasPlugBoleto (with the form's factory).
void instalaRotinasPlugBoletoBanco();

} // namespace kavro::banking::boletos
