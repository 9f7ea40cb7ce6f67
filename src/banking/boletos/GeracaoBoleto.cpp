/*
 * Runs the generation of bank slips for receivable titles and the direct laser print of the form's
 * button. GerarBoleto opens the titles query and, row by row, reuses the stored slip or has
 * geraBoletoTitulo number, fill, validate, render and store a new one, then queues the e-mail and
 * collects the path for one merged print. The helpers read the row on which
 * Q_Impressao_Boleto_Laser stands, so the cursor must be on the title before they are called. They
 * also share form fields such as banco_NN, VDivergenciaHomologacao and
 * ImpressaoBoletoPelaTelaTituloReceber, the last deciding between raising an error and showing a
 * box.
 */
#include "banking/boletos/GeracaoBoleto.h"

#include "banking/boletos/ConsultaBoleto.h"
#include "banking/boletos/FaixaNossoNumero.h"
#include "banking/boletos/GravacaoBoleto.h"
#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "banking/boletos/U_Rel_DivergenciaHomologacao.h"
#include "banking/boletos/U_ValidacaoHomologacaoBoleto.h"
#include "banking/print/gbSaidaBoleto.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Transaction.h"
#include "platform/report/Renderer.h"
#include "platform/ui/DialogService.h"

namespace kavro::banking::boletos {

OrigemOperacaoBoleto origemOperacaoBoleto(TOperacaoBoleto Operacao, const GerenciadorBoleto& gerenciador)
{
    // The operation is tested before the tab, so opEnviar with the NFS-e tab visible still gives
    // "A" and "N"; the tab matters only for opVisualizar.
    if (Operacao != opVisualizar)
        return {QStringLiteral("A"), QStringLiteral("N")};
    if (gerenciador.abaNFSe)
        return {QStringLiteral("M"), QStringLiteral("I")};
    return {QStringLiteral("A"), QStringLiteral("I")};
}

QString mensagemCobreBemXIndisponivel(const QString& numeroTitulo, const QString& conta)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the title number is
    // not replaced by the account.
    return QStringLiteral("O título %1 da conta corrente %2 imprime seus boletos pelo componente externo CobreBemX, "
                          "que não está disponível nesta instalação: nenhum boleto foi gerado para este título.")
        .arg(numeroTitulo, conta);
}

QString mensagemChaveHomologacaoInvalida()
{
    return QStringLiteral("Chave inválida! Não é possível gerar o boleto porque a parametrização homologada foi alterada!");
}

bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel)
{
    // The run gets value option 0, today's date from the workstation, no justification and regerar
    // false, so a title with a stored slip keeps it instead of drawing a new number.
    const OrigemOperacaoBoleto o = origemOperacaoBoleto(Operacao, gerenciador);
    return GerarBoleto(o.Origem, o.Operacao, 0, workstationNow().date(), QString(), false, Enviar, SomenteLinhaDigitavel);
}

// Checks the bank and the default account of the current row only; the callers move to the first
// row beforehand. With sempre false, a row that carries an authorisation code passes unchecked.
void TF_eDocImpressaoBoleto::verificaPrimeiroTitulo(bool sempre) const
{
    const CamposConsulta row(Q_Impressao_Boleto_Laser);
    if (!sempre && !row.texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty())
        return;
    if (row.nulo(QStringLiteral("CODIGO_BANCO")))
        reportarErro(QStringLiteral("O título referente a nota ") + row.texto(QStringLiteral("NOTA_SAIDA"))
                     + QStringLiteral(" não esta relacionado a nenhum banco!"));
    if (row.nulo(QStringLiteral("CONTA_CORRENTE_DEFAULT")))
        reportarErro(QStringLiteral("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
}

// Tells the user that the current title gets no slip. When the form serves the receivables screen
// the raised error ends the run; otherwise a warning is shown and the caller moves on to the next
// title.
void TF_eDocImpressaoBoleto::reportaCobreBemX() const
{
    const CamposConsulta row(Q_Impressao_Boleto_Laser);
    QString conta = row.texto(QStringLiteral("CONTA_CORRENTE_DEFAULT"));
    // The digit is joined only when the column has one: account 12345 with digit 6 reads
    // "12345-6", with a null digit just "12345".
    if (!row.nulo(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT")))
        conta += QLatin1Char('-') + row.texto(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT"));
    const QString texto = mensagemCobreBemXIndisponivel(row.texto(QStringLiteral("NUMERO_TITULO")), conta);
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw Error(texto);
    ui::dialogs().warning(texto);
}

// Draws the nosso número of the current title, prepares the title with it and checks the range of
// the account it belongs to. In the generation run it must be called inside the open transaction,
// or a later failure could not give the number back.
void TF_eDocImpressaoBoleto::numeraTitulo()
{
    const CamposConsulta row(Q_Impressao_Boleto_Laser);
    PrepararTitulo(gerarNossoNumero(row.numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))));
    // Bank and account are chosen by the same test, so the range is looked up for a matching pair:
    // both of the corresponding bank when there is one, else both of the title.
    const bool correspondente = !Banco_Correspondente.isNull() && Banco_Correspondente.isValid();
    banco_NN = correspondente ? db::convert::toFloat(Banco_Correspondente) : Codigo_Banco;
    sequencial_conta = correspondente ? db::convert::toFloat(conta_correspondente)
                                      : row.numero(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"));
    verificarFaixaNossoNumero(banco_NN, sequencial_conta);
}

// Validates the slip just filled and answers whether it may be rendered. On a divergence it raises
// in receivables-screen mode; otherwise it shows the error, prints the divergence report and sets
// VDivergenciaHomologacao before answering False.
bool TF_eDocImpressaoBoleto::passaHomologacao()
{
    // Cleared for each title, so a divergence of an earlier one does not stick to this one.
    VDivergenciaHomologacao = false;
    validarHomologacaoBoleto(*this);
    if (!existeDivergenciaHomologacao())
        return true;
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw Error(mensagemChaveHomologacaoInvalida());
    ui::dialogs().error(mensagemChaveHomologacaoInvalida());
    TF_Rel_DivergenciaHomologacao relatorio;
    relatorio.Pr_ImprimeDivergenciaHomologacao();
    VDivergenciaHomologacao = true;
    return false;
}

// Makes one title's slip as a single unit of work and answers the path of its PDF; an empty path
// means the validation refused it and the caller skips the title.
QString TF_eDocImpressaoBoleto::geraBoletoTitulo(const QString& Origem, int OpcaoValor, const QString& Justificativa)
{
    // Opened before the number is drawn, so that the number, the stored slip and the digitable
    // line are kept or undone together.
    db::Transaction unidade(Q_Impressao_Boleto_Laser.database());
    numeraTitulo();
    const ResultadoBoleto r = PreencherBoleto(OpcaoValor);
    if (!passaHomologacao()) {
        // Gives back the number drawn by numeraTitulo, since no slip will carry it.
        unidade.rollback();
        return {};
    }
    BoletoGravacao b;
    // The PDF must exist before gravarBoleto, which reads the file back from b.Caminho to store
    // its bytes.
    b.Caminho = GerarPDF(gbBoleto, QStringLiteral("X"), Origem, b.Mensagem);
    b.Origem = Origem;
    b.LocalPagamento = r.localPagamento;
    b.Linhas = r.linhasInstrucao;
    b.LinhaDigitavel = r.linhaDigitavel;
    b.Justificativa = Justificativa;
    const CamposConsulta row(Q_Impressao_Boleto_Laser);
    b.Valor = row.numero(QStringLiteral("VALOR"));
    b.SequencialTitulo = row.numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    gravarBoleto(b, ID_SERASA_PEFIN_ITEM);
    unidade.commit();
    return b.Caminho;
}

bool TF_eDocImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor,
                                         const QDate& DataBase, const QString& Justificativa, bool regerar, bool Enviar,
                                         bool SomenteLinhaDigitavel)
{
    bool resultado = true;
    QStringList impressao;
    // Declared outside the loop, so the scope lasts for the PDFs of the whole run.
    const report::PdfBatchScope escritaPdf;
    db::Query& q = Q_Impressao_Boleto_Laser;
    q.close();
    VDivergenciaHomologacao = false;
    abreConsultaBoleto(q, sqlVarianteBoleto().split(QLatin1Char('\n')), Origem, OpcaoValor, DataBase);
    // The steps below rely on reportarErro not returning, as they need a first row.
    if (q.isEmpty())
        reportarErro(QStringLiteral("Não há boletos a serem impressos!"));
    q.first();
    verificaPrimeiroTitulo(false);
    abreParametrosBoleto();

    bool adiciona = false;   // the title's slip goes into the merged print
    bool email = false;      // the title's e-mail is queued
    for (q.first(); !q.eof(); q.next()) {
        const CamposConsulta row(q);
        const double titulo = row.numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
        // A title whose approval is not "A" stops the run, unless only the digitable line is
        // wanted.
        if (row.texto(QStringLiteral("SITUACAO_APROVACAO")) != QLatin1String("A") && !SomenteLinhaDigitavel)
            reportarErro(QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de "
                                        "Saída não autorizada!"));
        // A row flagged not to emit slips at invoicing is neither mailed nor merged when sending
        // under origin "A"; its slip is still loaded or generated below.
        if (Origem == QLatin1String("A") && Enviar && row.inteiro(QStringLiteral("NAO_EMITE_BOLETO_FATURAMENTO")) == 1) {
            email = false;
            adiciona = false;
        } else if (EnviaBoletoApenasSeNaoExistir() == 1) {
            // Asked before the slip is generated: afterwards the new row would be found and a
            // first slip would drop out of the merged print.
            adiciona = !existeBoletoGerado(titulo);
            email = Enviar;
        } else if (EnviaBoletoApenasSeNaoExistir() == 0) {
            adiciona = true;
            email = Enviar;
        }
        // These texts live on the form, so they are emptied for each title lest one slip print
        // those of the previous.
        V_DadosAgenciaBoleto.clear();
        V_PostoAgencia.clear();
        V_ObservacaoBoleto.clear();
        if (!row.texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty())
            regerar = false;

        QString caminho = regerar ? QString() : carregarBoleto(titulo);
        if (!caminho.isEmpty()) {
            // A stored slip is mailed again only for operation "N"; with "I" its path is just
            // collected for the print.
            if (Operacao == QLatin1String("N") && !GerarNotificacaoEnvioBoleto(titulo, email))
                resultado = false;
        } else if (row.inteiro(QStringLiteral("UTILIZA_COBREBEMX")) == 1) {
            reportaCobreBemX();
            continue;
        } else {
            caminho = geraBoletoTitulo(Origem, OpcaoValor, Justificativa);
            if (caminho.isEmpty())
                continue;
            if (Origem == QLatin1String("A")) {
                if (!GerarNotificacaoEnvioBoleto(titulo, email))
                    resultado = false;
            } else {
                GerarNotificacaoEnvioBoleto(titulo, caminho, email);
            }
        }
        if (adiciona)
            impressao << caminho;
    }
    // The print call stands before resultado in the condition, so a failed e-mail does not keep
    // the merged slips from being printed.
    if (!impressao.isEmpty() && Faturamento == 0)
        resultado = ImprimeBoletosGerados(impressao) && resultado;
    return resultado;
}

// Numbers and fills a slip for each row and sends it straight to the printer or the viewer, one at
// a time, with no merged file and no call to gravarBoleto.
void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(QObject*)
{
    db::Query& q = Q_Impressao_Boleto_Laser;
    abreConsultaBoleto(q, (gerenciador.abaNFe ? sql_boleto_avulso : sql_boleto_laser).split(QLatin1Char('\n')), QStringLiteral("A"), 0,
                       core::dataServidor().date(), QStringLiteral(" ORDER BY t.nota_saida "));
    if (q.isEmpty())
        reportarErro(QStringLiteral("Não há boletos a serem impressos!"));
    q.first();
    verificaPrimeiroTitulo(true);
    abreParametrosBoleto();
    for (q.first(); !q.eof(); q.next()) {
        const CamposConsulta row(q);
        if (row.inteiro(QStringLiteral("UTILIZA_COBREBEMX")) == 1) {
            reportaCobreBemX();
            continue;
        }
        numeraTitulo();
        PreencherBoleto(0, true);
        // Reopened for each title, because the delivery-receipt setting belongs to the title's
        // company and the rows may differ in company.
        Q_ParametrosFinanceiro.close();
        Q_ParametrosFinanceiro.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(row.numero(QStringLiteral("CODIGO_EMPRESA")));
        Q_ParametrosFinanceiro.open();
        if (!Q_ParametrosFinanceiro.isEmpty())
            gbBoleto.ImprimeComprovanteEntrega =
                Q_ParametrosFinanceiro.fieldByName(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA")).asInteger() == 1 ? aSim : aNao;
        if (Imprimir != 0)
            banking::Imprimir(gbBoleto);
        else
            banking::Visualizar(gbBoleto);
    }
}

} // namespace kavro::banking::boletos
