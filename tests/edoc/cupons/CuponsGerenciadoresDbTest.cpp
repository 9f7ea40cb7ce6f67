// The point-of-sale coupon operations as both managers offer them: one table of operations run through
// the native and the service manager gives the same requests at the face and the same coupon rows;
// the coupon context of each manager, the mode changes and status replies, the sequences drawn, and a
// send from a point-of-sale thread through a service manager's unit.
#include "CuponsEdocFixture.h"
#include "GerenciadoresCuponsTeste.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTextBlock>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <thread>

using namespace kavro;
using edoc::FitaCupomDocumento;
using edoc::TF_eDoc_Base;
using edoc::TFormaEmissao;
using edoc::TOrigemEnvio_Log;
using edoc::TTipoConexao;
using edoc::TTipoEnvioNFCe;
using test::chaveCupomTeste;
using Roteiro = test::FakeEdocService::RoteiroCupom;

namespace {

const TFormaEmissao kNormalGerenciador = test::kNormalCupom;
// The 9 is the same digit that the offline keys below carry at their 35th place.
const TFormaEmissao kOffline{9, QStringLiteral("OFFLINE"), QStringLiteral("Sem internet")};

using test::GerenciadorCupons;
const auto& kGerenciadores = test::kGerenciadoresCupons;

class CuponsGerenciadoresDb : public test::CuponsEdocDb {
protected:
    void SetUp() override
    {
        test::CuponsEdocDb::SetUp();
        if (IsSkipped())
            return;
        // The PDF is served by the fake service itself, so its download shows up in pedidos() as a
        // request of its own, after the one that asked for the print.
        servico.rota("GET", "/cupom.pdf", [](const test::PedidoHttp&) {
            test::RespostaHttp r;
            r.corpo = "%PDF-1.4 cupom";
            return r;
        });
        servico.respondeImpressaoCupom(servico.url() + "/cupom.pdf");
    }

    std::unique_ptr<TF_eDoc_Base> gerenciador(const GerenciadorCupons& g)
    {
        // The connection is assigned before the parameters are loaded, since
        // setarParametrosEDocNFCe reads the company's rows. The caller owns the manager.
        std::unique_ptr<TF_eDoc_Base> m(g.cria());
        m->conexaoPontoVenda = db();
        m->setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oePDV);
        return m;
    }

    // The requests at the face and then at the SAT, in order.
    QStringList todosPedidos() const
    {
        // The two servers keep separate logs, so the order holds within each one only; a SAT
        // request is listed last even if it came before one at the face.
        QStringList out = pedidos();
        for (const test::PedidoHttp& p : sat.pedidos())
            out << QStringLiteral("SAT ") + QString::fromLatin1(p.metodo) + QLatin1Char(' ') + p.caminho;
        return out;
    }
};

// One coupon operation: the coupon and the face's script, the call through a manager and its answer as
// text, the requests it makes and what the coupon row holds after it.
struct CasoCupom {
    const char* nome;
    // Runs before the parameters are loaded again and before the request logs are cleared, so its
    // row changes are in effect and nothing it requests is counted.
    std::function<void(int id, const QString& chave)> prepara;
    // Makes the call and folds what is worth checking into one string, with "|" between parts,
    // such as "true|1" for a send that succeeded and printed once.
    std::function<QString(TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita)> opera;
    QString resposta;
    // Compared as one text joined by ", ", so an element may itself hold two requests separated
    // that way.
    QStringList pedidos;
    QString sql;     // "%1" is the coupon's id; empty: no row to read
    // The columns joined by "|", with NULL as an empty piece: "A|" is an authorised coupon whose
    // second column is NULL.
    QString linha;
    QChar tipoEmissaoChave = QLatin1Char('1');
};

QString texto(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The table is run in full for one manager and then for the next. A difference between managers
// shows up as a failure that names both the manager and the case, because the expected values are
// written once and shared.
TEST_P(CuponsGerenciadoresDb, EachManagerGivesTheSameRequestsAndTheSameCouponRows)
{
    const QString envia = "POST /ManagerAPIWeb/nfce/envia";
    const QString consulta = "GET /ManagerAPIWeb/nfce/consulta";
    // a manager not shown has no environment label: the send reads it from the service's status
    const QString modoNFCe = "GET /ManagerAPIWeb/nfce/modo, GET /ManagerAPIWeb/nfce/status";
    const QString situacaoSql = "SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1";
    // The SAT cases work on the fixed coupon 1001 instead of a row made from the case's id.
    // Reading CANCELAMENTO_DATA too shows that no cancellation date was written.
    const QString satSql = "SELECT SITUACAO, CANCELAMENTO_DATA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001";
    const auto emDigitacao = [this](int id, const QString& chave) { cupom(id, "D", chave); };
    // Puts the coupon on both sides, authorised in the row and held by the service, which is the
    // starting point for consults, cancellations, prints and XML recovery.
    const auto autorizado = [this](int id, const QString& chave) {
        cupom(id, "A", chave);
        noServico(chave, "AUTORIZADA");
    };
    // Decides what the service will answer for this key, so it has to be set before the send. A
    // key without a script ends authorised, as the offline-key cases show.
    const auto roteiro = [this](const QString& chave, const char* situacao, const char* motivo) {
        Roteiro r;
        r.situacao = QString::fromLatin1(situacao);
        r.motivo = QString::fromUtf8(motivo);
        servico.roteiroCupom(chave, r);
    };
    // Changes the terminal's print form. The loop goes back to "E" before each case, so only the
    // cases that call this see "L" or "P".
    const auto impressao = [this](const char* forma) {
        exec(QStringLiteral("UPDATE KAVRO_PDV.PDV SET FORMA_IMPRESSAO = '%1' WHERE SEQUENCIAL_PDV = 51").arg(QLatin1String(forma)));
    };
    // Shared by the three reprint cases, so that the terminal's print form is the one thing that
    // differs between them.
    const auto reimprime = [](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento&) {
        return m.ImprimirNFe_NFCeManagerEdoc(QString::number(id), chave, TTipoEnvioNFCe::teNFCE, "R");
    };
    // The TX2 text of the latest send, or an empty string when there was none, so a missing send
    // fails the comparison instead of reading past an empty list.
    const auto arquivoEnviado = [this] {
        const auto e = servico.enviosCupom("/ManagerAPIWeb/nfce/envia");
        return e.empty() ? QString() : e.back().formulario.value("arquivo");
    };

    // The lambdas hold the helpers above by reference, so the table must not outlive this
    // function. A case's position gives it its coupon id: inserting one in the middle renumbers
    // those after it, and more than 100 would run into the next manager's ids.
    const std::vector<CasoCupom> casos = {
        {.nome = "a coupon not in D is refused without a request",
         .prepara = [this](int id, const QString& chave) { cupom(id, "P", chave); },
         .opera = [](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // The empty request list shows that the situation is tested before the service's mode
             // is even asked.
             return texto(m.EnviarNFCe(id, &fita, kNormalGerenciador, TTipoEnvioNFCe::teNFCE));
         },
         .resposta = "false", .pedidos = {}, .sql = situacaoSql, .linha = "P"},
        {.nome = "authorised and printed as kind I",
         .prepara = [&](int id, const QString& chave) { emDigitacao(id, chave); impressao("L"); },
         .opera = [this](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // With form "L" the send itself asks for the PDF, downloads it and hands it to the
             // desktop. The sends run under the default "E" list no print request at all.
             const bool enviado = m.EnviarNFCe(id, &fita, kNormalGerenciador, TTipoEnvioNFCe::teNFCE);
             // The loop empties the printed list before each case, so 1 means this send printed
             // exactly once.
             return texto(enviado) + "|" + QString::number(desktop.printed.size());
         },
         .resposta = "true|1",
         .pedidos = {modoNFCe, envia, consulta, "GET /ManagerAPIWeb/nfce/imprime", "GET /cupom.pdf"},
         .sql = situacaoSql, .linha = "A"},
        {.nome = "rejected: discarded and back in D",
         .prepara = [&](int id, const QString& chave) { emDigitacao(id, chave); roteiro(chave, "REJEITADA", "Rejeicao: CNPJ do emitente invalido"); },
         .opera = [](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // After the refusal the document is discarded at the service and the row goes back to
             // D. That matters because a send is refused for a coupon in P, as the first case
             // shows.
             return texto(m.EnviarNFCe(id, &fita, kNormalGerenciador, TTipoEnvioNFCe::teNFCE));
         },
         .resposta = "false", .pedidos = {modoNFCe, envia, consulta, "POST /ManagerAPIWeb/nfce/descarta"}, .sql = situacaoSql,
         .linha = "D"},
        {.nome = "an offline send registered: R in the result, D in the row, true",
         .prepara = [&](int id, const QString& chave) { emDigitacao(id, chave); roteiro(chave, "REGISTRADA", "Registrada offline"); },
         .opera = [](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // Sends twice: the unit's own method exposes the situation R, which the manager's
             // method reduces to a bool. The second send is possible only because the first left
             // the row in D, and it is why the request sequence is listed twice.
             const QString registro = m.cupons().enviarNFCeServico(id, &fita, kOffline).situacao;
             const bool enviado = m.EnviarNFCe(id, &fita, kOffline, TTipoEnvioNFCe::teNFCE);
             return registro + "|" + texto(enviado);
         },
         .resposta = "R|true", .pedidos = {modoNFCe, envia, consulta, modoNFCe, envia, consulta}, .sql = situacaoSql, .linha = "D"},
        {.nome = "a key made offline sent in normal mode ignores the service's mode",
         .prepara = emDigitacao,
         .opera = [&](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // The send's result is dropped, since the row ending in A already proves it. What is
             // checked is the text that was sent: the extra line must be its very last one.
             m.EnviarNFCe(id, &fita, kNormalGerenciador, TTipoEnvioNFCe::teNFCE);
             return texto(arquivoEnviado().endsWith("\r\nignorarmodo=true"));
         },
         .resposta = "true", .pedidos = {modoNFCe, envia, consulta}, .sql = situacaoSql, .linha = "A", .tipoEmissaoChave = QLatin1Char('9')},
        {.nome = "a key made offline sent offline does not",
         .prepara = emDigitacao,
         .opera = [&](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // Same kind of key, but the chosen mode agrees with it this time, so the word must
             // not appear anywhere in the text.
             m.EnviarNFCe(id, &fita, kOffline, TTipoEnvioNFCe::teNFCE);
             return texto(arquivoEnviado().contains("ignorarmodo"));
         },
         .resposta = "false", .pedidos = {modoNFCe, envia, consulta}, .sql = situacaoSql, .linha = "A", .tipoEmissaoChave = QLatin1Char('9')},
        {.nome = "an NF-e from a coupon while the service numbers NF-e",
         .prepara = [this](int id, const QString& chave) {
             // The coupon is marked as an NF-e through the extra SET clause, and automatic
             // numbering is turned on for "nfe" only. The loop turns it off again before the next
             // case.
             cupom(id, "D", chave, "TIPO_NOTA = 'NFE'");
             servico.defineNumeroAutomatico("nfe", "1");
         },
         .opera = [](TF_eDoc_Base& m, int id, const QString&, FitaCupomDocumento& fita) {
             // The send stops after the one mode request: nothing is sent and the row stays in D.
             const bool enviado = m.EnviarNFCe(id, &fita, kNormalGerenciador, TTipoEnvioNFCe::TeNFE);
             // The tape's text is matched to the letter, with the line break and the six spaces
             // that continue the message.
             return texto(enviado) + "|"
                 + texto(fita.toPlainText().contains("O ducumento NF-e está com numeração\n      automática ativa no ManagerEdoc."));
         },
         .resposta = "false|true", .pedidos = {"GET /ManagerAPIWeb/nfe/modo"}, .sql = situacaoSql, .linha = "D"},
        {.nome = "the reply lost after processing: P, then the re-send settles A",
         .prepara = [this](int id, const QString& chave) {
             cupom(id, "D", chave);
             Roteiro r;
             r.situacao = "ENVIADA";
             r.motivo = "Lote recebido";
             // The delay is three times the 500 ms timeout set in the call below, so the client
             // gives up while the service still goes on to process the coupon.
             r.atrasoEnviaMs = 1500;
             servico.roteiroCupom(chave, r);
         },
         .opera = [this](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             m.servico.timeoutMs = 500;
             const bool enviado = m.EnviarNFCe(id, &fita, kNormalGerenciador, TTipoEnvioNFCe::teNFCE);
             // Read between the two calls, because the re-send will overwrite it. P records that
             // the coupon went out and its outcome is not known.
             const QString depois = situacao(id);
             Roteiro r;
             r.situacao = "ENVIADA";
             r.motivo = "Lote recebido";
             // Replaces the slow script before the re-send. The expected list holds a single
             // "envia": the re-send settles the coupon by consulting and resolving, without
             // sending it a second time.
             servico.roteiroCupom(chave, r);
             // The same manager runs all the cases, so the short timeout is put back to a long one
             // here and not left for those that follow.
             m.servico.timeoutMs = 10000;
             return texto(enviado) + "|" + depois + "|" + texto(m.ReenviarNFCe(id, &fita, kNormalGerenciador, "caixa", TTipoEnvioNFCe::teNFCE, 0));
         },
         .resposta = "false|P|true",
         .pedidos = {modoNFCe, envia, consulta, consulta, "POST /ManagerAPIWeb/nfce/resolve", consulta, consulta},
         .sql = situacaoSql, .linha = "A"},
        {.nome = "the resolve of a coupon the service holds in process",
         .prepara = [this](int id, const QString& chave) {
             cupom(id, "P", chave);
             // The service holds the coupon as received but not concluded, which is why the first
             // consult is followed by a resolve and by a second consult that brings the A.
             noServico(chave, "ENVIADA", "Lote recebido");
         },
         .opera = [](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             // This call answers with text, and the exact wording is part of what is checked.
             return m.ResolverNFCe(id, chave, &fita, TTipoEnvioNFCe::teNFCE);
         },
         .resposta = "OK, Documento resolvido", .pedidos = {consulta, "POST /ManagerAPIWeb/nfce/resolve", consulta}, .sql = situacaoSql,
         .linha = "A"},
        {.nome = "the consult",
         .prepara = autorizado,
         .opera = [](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             const core::TRetornoManager r = m.ConsultarNFCe(id, chave, &fita, TTipoEnvioNFCe::teNFCE);
             // The expected description says "NFCe", while noServico registered the coupon with
             // "NF-e" in its reason; the two texts are not interchangeable.
             return r.situacao + "|" + r.descricaoRetorno;
         },
         .resposta = "A|Autorizado o uso da NFCe", .pedidos = {consulta}, .sql = situacaoSql, .linha = "A"},
        {.nome = "a cancellation after the cash closing is refused and A kept",
         .prepara = [&](int id, const QString& chave) {
             autorizado(id, chave);
             // The closing is at 18:00 on terminal 51, ten hours after the 08:00 emission that
             // cupom() writes, so it covers this coupon. The row would also block the
             // cancellations in later cases, hence the DELETE at the start of each one.
             exec("INSERT INTO KAVRO_PDV.FECHAMENTO (ID_FECHAMENTO, SEQUENCIAL_PDV, DATA_FECHAMENTO) VALUES (1, 51, '2026-12-17 18:00:00')");
         },
         .opera = [this](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             try {
                 // The refusal shows a dialog and then raises Abort. Returning "no abort" makes a
                 // cancellation that goes through fail the comparison.
                 m.CancelarNFCe(id, chave, "Cliente desistiu da compra", &fita, "caixa", TTipoEnvioNFCe::teNFCE);
                 return QStringLiteral("no abort");
             } catch (const Abort&) {
                 // The dialog texts pile up over the whole test, so the last one is taken. With no
                 // dialog the index is -1 and value() gives an empty string.
                 return dialogos.texts().value(dialogos.texts().size() - 1);
             }
         },
         .resposta = "Ocorreu um erro durante o cancelamento do Cupom! Fechamento de caixa já realizado.", .pedidos = {},
         .sql = "SELECT SITUACAO, CANCELAMENTO_DATA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1", .linha = "A|"},
        {.nome = "a cancellation accepted: C with the protocol",
         .prepara = autorizado,
         .opera = [this](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             m.CancelarNFCe(id, chave, "Cliente desistiu da compra", &fita, "caixa", TTipoEnvioNFCe::teNFCE);
             // The protocol is made by the service, so it can't be written in the table; the row
             // is compared with the coupon the service holds. The pointer is good because
             // autorizado registered this key.
             return texto(valor(QStringLiteral("SELECT CANCELAMENTO_PROTOCOLO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1").arg(id))
                          == servico.cupom(chave)->nprotcanc);
         },
         .resposta = "true", .pedidos = {"POST /ManagerAPIWeb/nfce/cancela", consulta},
         .sql = "SELECT SITUACAO, CANCELAMENTO_MOTIVO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = %1", .linha = "C|Cliente desistiu da compra"},
        {.nome = "voiding returns the range's |102| as its record",
         .prepara = [this](int, const QString&) {
             // The scripted reply has three parts: protocol, code and description. No coupon row
             // is made, so the case leaves sql empty and the loop skips the row check.
             servico.respondeInutiliza("/ManagerAPIWeb/nfce/inutiliza", "135260000777|102|Inutilizacao de numero homologado");
         },
         .opera = [](TF_eDoc_Base& m, int, const QString&, FitaCupomDocumento&) {
             const core::TRetornoManager r = m.InutilizarNFCe("1", "10", "12", "Falha no sistema", true, TTipoEnvioNFCe::teNFCE);
             // Joining the three fields gives back the scripted text, which shows that each part
             // landed in its own field.
             return r.protocolo + "|" + r.codigoRetorno + "|" + r.descricaoRetorno;
         },
         .resposta = "135260000777|102|Inutilizacao de numero homologado", .pedidos = {"POST /ManagerAPIWeb/nfce/inutiliza"}, .sql = {}, .linha = {}},
        {.nome = "a reprint printed by the service (E)",
         .prepara = [&](int id, const QString& chave) { autorizado(id, chave); impressao("E"); },
         .opera = reimprime, .resposta = "Impressao enviada", .pedidos = {"GET /ManagerAPIWeb/nfce/imprime"}, .sql = situacaoSql, .linha = "A"},
        {.nome = "a reprint through the print manager (P)",
         .prepara = [&](int id, const QString& chave) { autorizado(id, chave); impressao("P"); },
         .opera = reimprime, .resposta = "OK", .pedidos = {"POST /ManagerAPIWeb/printmanager"}, .sql = situacaoSql, .linha = "A"},
        {.nome = "a reprint of the PDF on the workstation (L)",
         .prepara = [&](int id, const QString& chave) { autorizado(id, chave); impressao("L"); },
         .opera = [this, reimprime](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             // With "L" the answer is empty and the print itself is the evidence, so the expected
             // "|1" is an empty answer followed by one printed document.
             const QString resposta = reimprime(m, id, chave, fita);
             return resposta + "|" + QString::number(desktop.printed.size());
         },
         .resposta = "|1", .pedidos = {"GET /ManagerAPIWeb/nfce/imprime", "GET /cupom.pdf"}, .sql = situacaoSql, .linha = "A"},
        {.nome = "the e-mail",
         .prepara = autorizado,
         .opera = [](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             m.EnviarEmailNFCe(id, "cliente@exemplo.com.br", chave, &fita, TTipoEnvioNFCe::teNFCE);
             // The method's result isn't used; the proof is the line on the tape, with the three
             // spaces of indentation it is written with.
             return texto(fita.toPlainText().contains("   E-mail enviado para: cliente@exemplo.com.br"));
         },
         .resposta = "true", .pedidos = {"POST /ManagerAPIWeb/nfce/email"}, .sql = situacaoSql, .linha = "A"},
        {.nome = "an XML of only the CDATA marks writes no file",
         .prepara = [this](int id, const QString& chave) {
             cupom(id, "A", chave);
             // Built by hand because noServico would fill in an XML, and this case needs a coupon
             // that is authorised and has none.
             test::FakeEdocService::Cupom c;
             c.chave = chave;
             c.tipo = "nfce";
             c.situacao = "AUTORIZADA";
             servico.registraCupom(c);
         },
         .opera = [this](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             m.RecuperarXMLNFCe(chave, &fita, id, TTipoEnvioNFCe::teNFCE);
             // Both halves matter: the tape tells the user that the XML could not be recovered,
             // and no file reaches the desktop.
             return texto(fita.toPlainText().contains("  Não foi possível recuperar o xml.")) + "|" + QString::number(desktop.opened.size());
         },
         .resposta = "true|0", .pedidos = {consulta}, .sql = situacaoSql, .linha = "A"},
        {.nome = "an authorised XML recovered and opened",
         .prepara = [&](int id, const QString& chave) {
             autorizado(id, chave);
             // Queued beforehand because the dialog appears inside the call, where the test can't
             // step in.
             dialogos.answer(ui::Button::Yes);
         },
         .opera = [this](TF_eDoc_Base& m, int id, const QString& chave, FitaCupomDocumento& fita) {
             m.RecuperarXMLNFCe(chave, &fita, id, TTipoEnvioNFCe::teNFCE);
             // Each step that can go wrong returns its own word, so a failure tells a file that
             // was not opened from one that could not be read.
             if (desktop.opened.empty())
                 return QStringLiteral("not opened");
             // The file is read back from disk and must hold exactly the XML that noServico
             // registered.
             QFile xml(desktop.opened.back().toLocalFile());
             return xml.open(QIODevice::ReadOnly) ? QString::fromUtf8(xml.readAll()) : QStringLiteral("unreadable");
         },
         .resposta = "<nfeProc><NFe/></nfeProc>", .pedidos = {consulta}, .sql = situacaoSql, .linha = "A"},
        {.nome = "a CF-e sent to the SAT",
         .prepara = [this](int, const QString&) { exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'D', CANCELAMENTO_DATA = NULL WHERE ID_CUPOM = 1001"); },
         .opera = [](TF_eDoc_Base& m, int, const QString&, FitaCupomDocumento& fita) {
             // Sets the kind of connection directly on the unit, without loading parameters again.
             // The loop's next load puts tcDBE back, so the change lasts for this case only.
             m.cupons().FtipoConexao = TTipoConexao::tcBDE;
             // The CF-e requests all carry the "SAT" mark in the expected list: this send goes to
             // the SAT's server and makes none at the face.
             return m.EnviarCFeSAT(test::kCupomPropriedade, &fita, kNormalGerenciador, TTipoEnvioNFCe::TeCFE).situacao;
         },
         .resposta = "A",
         .pedidos = {"SAT POST /ManagerAPIWeb/nfce/envia", "SAT GET /ManagerAPIWeb/nfce/consultaoffline", "SAT GET /ManagerAPIWeb/nfce/imprime"}, .sql = satSql, .linha = "A|"},
        {.nome = "a CF-e whose SAT parameters are missing fails before any line",
         .prepara = [this](int, const QString&) { exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'D' WHERE ID_CUPOM = 1001"); },
         .opera = [this](TF_eDoc_Base& m, int, const QString&, FitaCupomDocumento& fita) {
             // The port is kept so that it can be written back: terminal 7 is shared by the CF-e
             // cases of the managers that run after this one.
             const QString porta = valor("SELECT SAT_PORTA FROM KAVRO_PDV.PDV WHERE SEQUENCIAL_PDV = 7");
             exec("UPDATE KAVRO_PDV.PDV SET SAT_PORTA = NULL WHERE SEQUENCIAL_PDV = 7");
             m.cupons().FtipoConexao = TTipoConexao::tcBDE;
             QString resposta = QStringLiteral("no error");
             try {
                 m.EnviarCFeSAT(test::kCupomPropriedade, &fita, kNormalGerenciador, TTipoEnvioNFCe::TeCFE);
             } catch (const Error& e) {
                 // Error is caught here so that the port is restored below before any comparison
                 // is made.
                 resposta = e.message();
             }
             exec(QStringLiteral("UPDATE KAVRO_PDV.PDV SET SAT_PORTA = '%1' WHERE SEQUENCIAL_PDV = 7").arg(porta));
             // The expected text ends right after the "|", which proves that the tape was still
             // empty when the error came.
             return resposta + "|" + fita.toPlainText();
         },
         .resposta = "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT.|", .pedidos = {},
         .sql = "SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001", .linha = "D"},
        {.nome = "a CF-e re-sent that the SAT reports cancelled",
         .prepara = [this](int, const QString&) {
             // Coupon 1001 is shared, so each SAT case first writes the situation it needs;
             // otherwise it would start from whatever the previous one left, such as C.
             exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'A', CANCELAMENTO_DATA = NULL WHERE ID_CUPOM = 1001");
             // A queued reply for this consult. The loop clears the queue before each case, so an
             // unused one can't reach another case.
             sat.consultas = {test::kChaveCupomSat + "|x|07000|x|2026-12-16|10:15:30|4019|x|x|Cancelado"};
         },
         .opera = [](TF_eDoc_Base& m, int, const QString&, FitaCupomDocumento& fita) {
             m.cupons().FtipoConexao = TTipoConexao::tcBDE;
             // The result is true although nothing is sent: the SAT's answer is enough to settle
             // the coupon, and the row ends in C.
             return texto(m.ReenviarCFe(test::kCupomPropriedade, &fita, kNormalGerenciador, "caixa", TTipoEnvioNFCe::TeCFE));
         },
         .resposta = "true", .pedidos = {"SAT GET /ManagerAPIWeb/nfce/consultaoffline"}, .sql = "SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001",
         .linha = "C"},
        {.nome = "a CF-e cancelled by the SAT (07000)",
         .prepara = [this](int, const QString&) { exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'A', CANCELAMENTO_DATA = NULL WHERE ID_CUPOM = 1001"); },
         .opera = [](TF_eDoc_Base& m, int, const QString&, FitaCupomDocumento& fita) {
             m.cupons().FtipoConexao = TTipoConexao::tcBDE;
             m.CancelarCFe(test::kCupomPropriedade, test::kChaveCupomSat, "Cliente desistiu", &fita, "caixa", TTipoEnvioNFCe::TeCFE);
             // The SAT's reply is the one saved before the loop. The row changing to C and the
             // line on the tape are both required.
             return texto(fita.toPlainText().contains("   Evento Registrado e Vinculado a CFe!"));
         },
         .resposta = "true", .pedidos = {"SAT POST /ManagerAPIWeb/nfce/cancela"}, .sql = "SELECT SITUACAO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 1001",
         .linha = "C"},
        {.nome = "a CF-e cancellation the SAT answers with another code",
         .prepara = [this](int, const QString&) {
             exec("UPDATE KAVRO_PDV.CUPOM SET SITUACAO = 'A', CANCELAMENTO_DATA = NULL WHERE ID_CUPOM = 1001");
             // Only the code and text differ from an accepted cancellation. With 07001 the row
             // must keep A and a NULL date, and the tape must show the code with its reason.
             sat.cancela = "654321|07001|Cupom fora do prazo de cancelamento";
         },
         .opera = [](TF_eDoc_Base& m, int, const QString&, FitaCupomDocumento& fita) {
             m.cupons().FtipoConexao = TTipoConexao::tcBDE;
             m.CancelarCFe(test::kCupomPropriedade, test::kChaveCupomSat, "Cliente desistiu", &fita, "caixa", TTipoEnvioNFCe::TeCFE);
             return texto(fita.toPlainText().contains("07001: Cupom fora do prazo de cancelamento"));
         },
         .resposta = "true", .pedidos = {"SAT POST /ManagerAPIWeb/nfce/cancela"}, .sql = satSql, .linha = "A|"},
    };

    // The SAT's two standard replies are saved before any case replaces them, and the loop
    // restores them from here.
    const QString consultaSat = sat.consulta;
    const QString cancelaSat = sat.cancela;
    for (size_t g = 0; g < std::size(kGerenciadores); ++g) {
        // One manager serves the whole table, as it would in a running program, so state left on
        // it by one case is visible to the next.
        auto m = gerenciador(kGerenciadores[g]);
        for (size_t i = 0; i < casos.size(); ++i) {
            const CasoCupom& k = casos[i];
            // Gives each run its own row and key. For the second manager (g = 1) and the sixth
            // case (i = 5) it is 6200 + 100 + 5 = 6305, which still fits the four digits that
            // chaveCupomTeste allows.
            const int id = 6200 + int(g) * 100 + int(i);
            const QString chave = chaveCupomTeste(id, k.tipoEmissaoChave);
            // From here to the cleared queue, whatever a case may have changed goes back to the
            // common starting point. This comes before prepara, which would otherwise have its own
            // settings wiped.
            exec("DELETE FROM KAVRO_PDV.FECHAMENTO");
            impressao("E");
            servico.defineNumeroAutomatico("nfe", "0");
            sat.consulta = consultaSat;
            sat.cancela = cancelaSat;
            sat.consultas.clear();
            // An empty std::function throws when called, so a case may leave prepara out.
            if (k.prepara)
                k.prepara(id, chave);
            // Loaded after prepara so that the rows it changed count. It also undoes the tcBDE
            // that the CF-e cases set on the unit.
            m->setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oePDV);
            // Cleared last, right before the call, so that the logs hold only the requests of the
            // operation under test.
            servico.limpaPedidos();
            sat.limpaPedidos();
            desktop.printed.clear();
            desktop.opened.clear();
            FitaCupomDocumento fita;
            const QString resposta = k.opera(*m, id, chave, fita);
            const std::string onde = std::string(kGerenciadores[g].nome) + ": " + k.nome;
            // The tape is printed with a failure because it usually tells at which step the
            // operation stopped.
            EXPECT_EQ(resposta.toStdString(), k.resposta.toStdString()) << onde << "\n" << fita.toPlainText().toStdString();
            EXPECT_EQ(todosPedidos().join(", ").toStdString(), k.pedidos.join(", ").toStdString()) << onde;
            if (!k.sql.isEmpty()) {
                // Works on a copy because QString::replace changes the string in place and the
                // case is shared by the managers. SQL without "%1", as in the SAT cases, passes
                // through unchanged.
                EXPECT_EQ(valor(QString(k.sql).replace("%1", QString::number(id))).toStdString(), k.linha.toStdString()) << onde;
            }
        }
    }
}

TEST_P(CuponsGerenciadoresDb, TheContextOfEachConnectionKind)
{
    // tcBDE: the service manager's own company parameters (KAVRO_NFE.PARAMETROS), https unless typed
    exec("INSERT INTO KAVRO_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC) VALUES (5, 'Frigorifico Cupom', '55.666.777/0001-81')");
    // The host has no scheme here, unlike the one in the point of sale's row, and the delimiter is
    // "#" instead of "|", so it is plain which of the two rows was loaded.
    exec(QStringLiteral("INSERT INTO KAVRO_NFE.PARAMETROS (CODIGO_EMPRESA, MENSAGEIRO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO,"
                        " EDOC_SENHA, EDOC_DELIMITADOR) VALUES (5, 'M', 'edoc.frigorifico.local', '8443', 'FISCAL', 'nfe', 'Outra#5', '#')"));
    for (const GerenciadorCupons& g : kGerenciadores) {
        auto m = gerenciador(g);
        EXPECT_EQ(m->servico.ServerURL, servico.url()) << g.nome << ": the point of sale's row (tcDBE)";
        // Loads a second time on the same manager, so the checks below also show that the first
        // row's values were replaced and not mixed with the new ones.
        m->setarParametrosEDocNFCe(5, TTipoConexao::tcBDE, 0, TOrigemEnvio_Log::oeGerenciadoreDOC);
        EXPECT_EQ(m->servico.ServerURL, "https://edoc.frigorifico.local:8443") << g.nome;
        EXPECT_EQ(m->servico.delimitador, "#") << g.nome;
        // The CNPJ is stored with dots, slash and dash, while the cookie must carry its 14 digits
        // only.
        EXPECT_TRUE(m->servico.cookie().contains("cnpj=55666777000181&grupo=FISCAL&usuario=nfe")) << m->servico.cookie().toStdString();
        // The password looked for is the one of the row loaded before; finding it would mean that
        // the cookie was not rebuilt.
        EXPECT_FALSE(m->servico.cookie().contains("Segredo#5")) << g.nome;
        EXPECT_EQ(m->fOrigemEnvioNota(), TOrigemEnvio_Log::oeGerenciadoreDOC) << g.nome;
        EXPECT_EQ(m->FtipoConexao(), TTipoConexao::tcBDE) << g.nome;

        // a company without a row: only the kind changes
        m->setarParametrosEDocNFCe(77, TTipoConexao::tcDBE, 0, TOrigemEnvio_Log::oeThreadEnvio);
        EXPECT_EQ(m->servico.ServerURL, "https://edoc.frigorifico.local:8443") << g.nome;
        // The call passed oeThreadEnvio, yet the earlier origin stays: without a row for the
        // company the origin is not taken over either.
        EXPECT_EQ(m->fOrigemEnvioNota(), TOrigemEnvio_Log::oeGerenciadoreDOC) << g.nome;
        EXPECT_EQ(m->FtipoConexao(), TTipoConexao::tcDBE) << g.nome;
        m->setarParametrosEDocNFCe(77, TTipoConexao::tcBDE, 0, TOrigemEnvio_Log::oeThreadEnvio);
        // The same missing company with the other kind: the address still comes from the last row
        // that was found.
        EXPECT_EQ(m->servico.ServerURL, "https://edoc.frigorifico.local:8443") << g.nome;
    }
}

TEST_P(CuponsGerenciadoresDb, ModeChangesStatusRepliesAndReasonsThroughEachManager)
{
    // The code given to the manager and the value expected in the request's "modo" parameter.
    struct ModoNFCe {
        const char* tipo;
        const char* enviado;
    };
    // The codes are translated on the way: "5" goes out as FSDA and "9" as 10. A code with no
    // translation, "2", still makes the request, with an empty value.
    const ModoNFCe modosNFCe[] = {{"1", "1"}, {"5", "FSDA"}, {"9", "10"}, {"2", ""}};
    // The NF-e side takes words instead of codes and shows a dialog, whose exact text is the third
    // field.
    struct ModoNFe {
        const char* modo;
        const char* enviado;
        const char* caixa;
    };
    // The contingency messages end in "\r" and the one for Normal does not. The comparison is
    // exact, so that ending counts.
    const ModoNFe modosNFe[] = {{"FS-DA", "FSDA", "Modo de Emissão alterado com sucesso para Contingência FS-DA\r"},
                                {"Normal", "Normal", "Modo de Emissão alterado com sucesso para Normal"},
                                {"SVCAN", "SVCAN", "Modo de Emissão alterado com sucesso para Contingência SVCAN\r"}};
    struct Status {
        const char* resposta;
        const char* ambiente;
        int modo;
        const char* scan;
        const char* sefaz;
    };
    // without "SCAN=" the first 8 characters of the rest go; the mode words are compared exactly
    const Status status[] = {
        {"AMBIENTE=Homologacao\r\nMODOATUAL=Normal\r\nSCAN=    Inativo\r\nNORMAL=      107|Servico em Operacao[Estatística]", "Homologacao", 0,
         "Inativo", "107 Servico em Operacao"},
        {"AMBIENTE=Producao MODOATUAL=FSDA NORMAL=    x", "Producao", 0, "", ""},
        {"AMBIENTE=Producao MODOATUAL=FSDA SCAN=    a NORMAL=    b", "Producao", 1, "a", "b"},
        {"AMBIENTE=Producao MODOATUAL=NORMAL SCAN=    a NORMAL=    b", "Producao", 0, "a", "b"},
        {"AMBIENTE=Producao MODOATUAL=normal SCAN=    a NORMAL=    b", "Producao", 0, "a", "b"},
        {"AMBIENTE=Producao MODOATUAL=SCAN SCAN=    a NORMAL=    b", "Producao", 3, "a", "b"},
    };
    for (const GerenciadorCupons& g : kGerenciadores) {
        auto m = gerenciador(g);
        for (const ModoNFCe& k : modosNFCe) {
            servico.limpaPedidos();
            m->SetarModoManagerNFCe(QString::fromLatin1(k.tipo));
            // An ASSERT and not an EXPECT, because the next lines index the first request and
            // would read past an empty list.
            ASSERT_EQ(servico.pedidos().size(), 1u) << g.nome << k.tipo;
            EXPECT_EQ(servico.pedidos()[0].consulta.value("modo"), QString::fromLatin1(k.enviado)) << g.nome << k.tipo;
            // value() gives an empty string for a missing parameter as well, so this line is what
            // tells "sent empty" from "not sent" for code "2".
            EXPECT_TRUE(servico.pedidos()[0].consulta.contains("modo")) << g.nome << k.tipo;
        }
        for (const ModoNFe& k : modosNFe) {
            servico.limpaPedidos();
            // The dialogs of earlier modes and managers are still in the list; remembering its
            // length lets the check look at the new ones only.
            const qsizetype antes = dialogos.texts().size();
            m->AlterarModoNFeParametros(QString::fromLatin1(k.modo));
            ASSERT_EQ(servico.pedidos().size(), 1u) << g.nome << k.modo;
            // Spelled "Modo" with a capital here and "modo" for NFC-e above. The query is looked
            // up by name, so the two are not interchangeable.
            EXPECT_EQ(servico.pedidos()[0].consulta.value("Modo"), QString::fromLatin1(k.enviado)) << g.nome << k.modo;
            // Comparing the whole list of new texts also proves that exactly one dialog was shown.
            EXPECT_EQ(dialogos.texts().mid(antes), QStringList{QString::fromUtf8(k.caixa)}) << g.nome << k.modo;
        }
        for (const Status& k : status) {
            // Only the text is taken apart here; the reply comes from the table and not from the
            // service.
            const edoc::TStatusNFCe s = m->ValidarStatusNFCe(QString::fromUtf8(k.resposta));
            EXPECT_EQ(s.Ambiente, QString::fromLatin1(k.ambiente)) << g.nome << k.resposta;
            // FSDA gives 1 and SCAN gives 3, while Normal, NORMAL and normal all give 0. The FSDA
            // reply without "SCAN=" gives 0 as well, so the mode depends on more than its own
            // word.
            EXPECT_EQ(s.Modo, k.modo) << g.nome << k.resposta;
            EXPECT_EQ(s.SitScan, QString::fromLatin1(k.scan)) << g.nome << k.resposta;
            // In the first reply "107|Servico em Operacao[Estatística]" becomes "107 Servico em
            // Operacao": the bar turns into a space and the part in brackets is dropped.
            EXPECT_EQ(s.SitSefaz, QString::fromUtf8(k.sefaz)) << g.nome << k.resposta;
        }
        // the reasons of the parameters with empty pieces: only the non-empty ones, the items already there kept
        QComboBox combo;
        combo.addItem("Anterior");
        m->CarregarMotivosContingenciaNFCe(combo);
        // The fixture's text splits at ";" into four pieces, two of them blank. The two that
        // remain, added to "Anterior", make 3, and they are trimmed.
        EXPECT_EQ(combo.count(), 3) << g.nome;
        EXPECT_EQ(combo.itemText(1), "Sem internet") << g.nome;
        EXPECT_EQ(combo.itemText(2), "Queda da SEFAZ") << g.nome;
        // Qt selects the first item added to an empty combo box, so "Anterior" was current; the
        // method has to clear the selection, which leaves the user to pick a reason.
        EXPECT_EQ(combo.currentIndex(), -1) << g.nome;
    }
}

TEST_P(CuponsGerenciadoresDb, AModeChangeTheServiceRefusesShowsTheErrorAndNoSuccess)
{
    for (const char* tipo : {"nfe", "nfce"}) {
        // The same path serves both to read the mode and to change it. Only a request that carries
        // the parameter, in either spelling, is refused; a plain read still gets a normal reply.
        servico.rota("GET", QStringLiteral("/ManagerAPIWeb/%1/modo").arg(QLatin1String(tipo)), [this](const test::PedidoHttp& p) {
            test::RespostaHttp r;
            r.corpo = (p.consulta.contains("Modo") || p.consulta.contains("modo")
                           ? servico.excecao("EspdManModoException", "Modo FSDA nao permitido para a empresa")
                           : QStringLiteral("NumeroAutomatico=0\r\n"))
                          .toUtf8();
            return r;
        });
    }
    for (const GerenciadorCupons& g : kGerenciadores) {
        auto m = gerenciador(g);
        const qsizetype antes = dialogos.texts().size();
        m->AlterarModoNFeParametros("FS-DA");
        m->SetarModoManagerNFCe("5");
        // The full list is compared, so a success message after the error would fail the test. One
        // text comes from the NF-e call and the other from the NFC-e call, in that order.
        EXPECT_EQ(dialogos.texts().mid(antes),
                  (QStringList{"Problemas ao alterar Modo!\rEspdManModoException Modo FSDA nao permitido para a empresa",
                               "Problemas ao alterar Modo!\rEspdManModoException Modo FSDA nao permitido para a empresa"}))
            << g.nome;
    }
}

TEST_P(CuponsGerenciadoresDb, TwoLogsAndTwoBatchNumbersDrawnInARowAreDistinct)
{
    // The fixture's terminal row leaves these two columns out, so they are given values here
    // before the log entries are made.
    exec("UPDATE KAVRO_PDV.PDV SET ATIVO = 1, MODO_INTEGRACAO = 'ONLINE' WHERE SEQUENCIAL_PDV = 51");
    for (const GerenciadorCupons& g : kGerenciadores) {
        auto m = gerenciador(g);
        // Emptied for each manager, so that the count below covers only the two entries that this
        // one writes.
        exec("DELETE FROM KAVRO_PDV.PDV_LOG_TIPO_EMISSAO");
        m->InserirLogTipoEmissao(51, 9, 7, 5, "Sem internet", "caixa", "OFFLINE", TTipoConexao::tcDBE);
        m->InserirLogTipoEmissao(51, 1, 7, 5, "Internet de volta", "caixa", "", TTipoConexao::tcDBE);
        // DISTINCT on the id: two entries that shared a number would count as 1.
        EXPECT_EQ(valor("SELECT COUNT(DISTINCT ID_PDV_LOG_TIPO_EMISSAO) FROM KAVRO_PDV.PDV_LOG_TIPO_EMISSAO"), "2") << g.nome;
        const double primeiro = m->GerarNFCeNumeroLote(TTipoEnvioNFCe::TeNFE);
        const double segundo = m->GerarNFCeNumeroLote(TTipoEnvioNFCe::TeNFE);
        // A difference alone would accept 0 followed by 1, so the first number must also be
        // positive.
        EXPECT_GT(primeiro, 0) << g.nome;
        EXPECT_NE(primeiro, segundo) << g.nome;
        // Each argument draws a number of its own. The order in which the two are evaluated
        // doesn't matter, since only inequality is asked.
        EXPECT_NE(m->GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE), m->GerarNFCeNumeroLote(TTipoEnvioNFCe::teNFCE)) << g.nome;
    }
}

TEST_P(CuponsGerenciadoresDb, ASendOnAWorkerThreadThroughAServiceManagersUnitCreatesNoWidget)
{
    const QString chave = chaveCupomTeste(6901);
    cupom(6901, "D", chave);
    auto m = gerenciador(kGerenciadores[1]);
    // Counted before the thread starts, as the base for the comparison after it ends.
    const qsizetype widgets = QApplication::allWidgets().size();
    // The thread gets the database's URL and opens a connection of its own from it, instead of
    // using the test's connection from a second thread.
    const QString url = database().url();
    QString erro;
    bool enviado = false;
    QString fitaThread;
    std::thread envio([&] {
        try {
            db::Database conexao = db::Database::open(url, QStringLiteral("cupom_pdv_thread"));
            {
                // The unit comes from the manager but works on the thread's connection. The inner
                // block destroys it before the named connection is closed below.
                std::unique_ptr<edoc::CuponsEdoc> unidade = m->novaUnidadeCupons(conexao);
                unidade->setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, TOrigemEnvio_Log::oeThreadEnvio);
                FitaCupomDocumento fita;
                enviado = unidade->EnviarNFCe(6901, &fita, kNormalGerenciador, TTipoEnvioNFCe::teNFCE);
                // Copied out because the tape is local to the block; the test reads the text after
                // the thread has ended.
                fitaThread = fita.toPlainText();
            }
            db::Database::close(QStringLiteral("cupom_pdv_thread"));
        } catch (const std::exception& e) {
            // An exception that left the thread's function would end the whole process, so its
            // text is carried out and checked as a failure.
            erro = QString::fromUtf8(e.what());
        }
    });
    // The variables filled by the thread have no lock of their own; reading them is correct only
    // after this join.
    envio.join();
    EXPECT_EQ(erro, QString());
    EXPECT_TRUE(enviado) << fitaThread.toStdString();
    EXPECT_EQ(situacao(6901), "A");
    // A widget made by the send and still alive would raise the count. Qt allows widgets on the
    // main thread only, which is why the thread works with a document tape.
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_TRUE(valor("SELECT LOG_OPERACAO_VENDA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 6901").contains("Início do Envio da NFCe a SEFAZ"))
        << "the thread's tape stored as the sale's log";
    EXPECT_TRUE(pedidos().contains("GET /ManagerAPIWeb/nfce/status")) << "the environment from the service, no label read";
}

TEST_P(CuponsGerenciadoresDb, TheOperationLogByOriginThroughEachManager)
{
    struct Caso {
        TOrigemEnvio_Log origem;
        // Whether a tape is passed; without one the method gets a null pointer.
        bool comFita;
        const char* ocorrencia;
        int id;
        const char* gravado;   // LOG_OPERACAO_VENDA|LOG_OPERACAO_ENVIO
        const char* fita;
    };
    // the manager's own origin writes only on "Gravar" (the stored log, then the tape); the point of
    // sale's and the thread's write every line; without a tape the line goes to LOG_OPERACAO_ENVIO
    const Caso casos[] = {
        {TOrigemEnvio_Log::oePDV, true, "Consultando", 6950, "Item 1\n   Consultando|", "Item 1\n   Consultando"},
        {TOrigemEnvio_Log::oePDV, false, "Sem fita", 6950, "Venda aberta|Sem fita", ""},
        {TOrigemEnvio_Log::oePDV, true, "Gravar", 6950, "Item 1|", "Item 1"},
        {TOrigemEnvio_Log::oePDV, true, "Sem cupom", 0, "Venda aberta|", "Item 1\n   Sem cupom"},
        {TOrigemEnvio_Log::oeGerenciadoreDOC, true, "Linha do gerenciador", 6950, "Venda aberta|", "Item 1\n   Linha do gerenciador"},
        {TOrigemEnvio_Log::oeGerenciadoreDOC, true, "Gravar", 6950, "Venda aberta\nItem 1|", "Item 1"},
        {TOrigemEnvio_Log::oeGerenciadoreDOC, false, "Linha do gerenciador", 6950, "Venda aberta|", ""},
        {TOrigemEnvio_Log::oeThreadEnvio, false, "Da thread", 6950, "Venda aberta|Da thread", ""},
        {TOrigemEnvio_Log::oeThreadEnvio, true, "Linha da thread", 6950, "Item 1\n   Linha da thread|", "Item 1\n   Linha da thread"},
    };
    // One row serves all the cases, which is why the loop rewrites both log columns before each of
    // them.
    cupom(6950, "D", chaveCupomTeste(6950));
    for (const GerenciadorCupons& g : kGerenciadores) {
        auto m = gerenciador(g);
        for (const Caso& k : casos) {
            exec("UPDATE KAVRO_PDV.CUPOM SET LOG_OPERACAO_VENDA = 'Venda aberta', LOG_OPERACAO_ENVIO = NULL WHERE ID_CUPOM = 6950");
            // The origin is not an argument of the log call: it is state that the manager takes
            // when the parameters are loaded.
            m->setarParametrosEDocNFCe(5, TTipoConexao::tcDBE, 51, k.origem);
            FitaCupomDocumento fita;
            // The tape starts with one line, so a result can show whether the new line was
            // appended, as in "Item 1" followed by "   Consultando", or the tape was left alone.
            fita.setPlainText("Item 1");
            // An id of 0 stands for no coupon: the line still goes to the tape, but the row keeps
            // "Venda aberta". The word "Gravar" is a command and does not appear on the tape.
            m->RegistrarLogNFCe(QString::fromLatin1(k.ocorrencia), k.comFita ? &fita : nullptr, k.id);
            const std::string onde = std::string(g.nome) + ": " + k.ocorrencia + (k.comFita ? " (tape)" : "");
            // Both columns are read together, so a line that went to the wrong log is caught. For
            // "Gravar" the point of sale replaces the stored log with the tape, giving "Item 1",
            // while the manager's origin appends to it, giving "Venda aberta" and then "Item 1".
            EXPECT_EQ(valor("SELECT LOG_OPERACAO_VENDA, LOG_OPERACAO_ENVIO FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = 6950").toStdString(), k.gravado)
                << onde;
            if (k.comFita) {
                EXPECT_EQ(fita.toPlainText().toStdString(), k.fita) << onde;
            }
        }
    }
}

TEST(FitaCupom, TheLinesOfTheTapeAreBoldInColourAndPlainInBlack)
{
    // Runs the same steps on both kinds of tape, 0 for the plain document and 1 for the one laid
    // over an editor, so that they can't drift apart in format.
    for (int usaEditor = 0; usaEditor < 2; ++usaEditor) {
        QTextEdit editor;
        FitaCupomDocumento documento;
        edoc::FitaCupomEditor sobreEditor(editor);
        // The two tapes are different classes, so one operand is cast to the common base for the
        // conditional to have a single type. It binds a reference, without a copy.
        edoc::FitaCupom& fita = usaEditor ? static_cast<edoc::FitaCupom&>(sobreEditor) : documento;
        fita.acrescenta("Início", Qt::black);
        fita.acrescenta("Autorizado", QColor(0, 128, 0));
        fita.acrescenta("Rejeitado", Qt::red);
        // The line break goes between lines and not after the last, so the first line leaves no
        // empty block before it.
        EXPECT_EQ(fita.texto(), "Início\nAutorizado\nRejeitado") << usaEditor;
        const QTextDocument& d = usaEditor ? *editor.document() : documento.documento();
        const struct {
            int bloco;
            QColor cor;
            bool negrito;
        } esperado[] = {{0, Qt::black, false}, {1, QColor(0, 128, 0), true}, {2, Qt::red, true}};
        for (const auto& e : esperado) {
            // Each line is a text block of its own, numbered from 0, and the format is read from
            // the first fragment in it.
            const QTextCharFormat f = d.findBlockByNumber(e.bloco).begin().fragment().charFormat();
            EXPECT_EQ(f.foreground().color(), e.cor) << usaEditor << " " << e.bloco;
            // Bold follows from the colour: black gives plain text, and the other two colours used
            // here give bold.
            EXPECT_EQ(f.fontWeight() == QFont::Bold, e.negrito) << usaEditor << " " << e.bloco;
        }
    }
}

// Tests written with TEST_P run only once their suite is instantiated, and this is the one place
// here that names the fixture for that.
KAVRO_DB_TEST_SUITE(CuponsGerenciadoresDb);

} // namespace
