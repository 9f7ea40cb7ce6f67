/*
 * Records a CT-e's state in the database and runs the checks that come before cancelling,
 * exporting, e-mailing or invoicing it. aplicarSituacaoCTe sends an answer's state letter to the
 * setter for that state, and the setters run their PL/SQL inside unidadeSituacaoCTe, which puts
 * the operation's message on failures. The setters' blocks carry their own COMMIT, whereas
 * validaRetornoCancelamentoCTe issues none. The selection checks walk an open query from its
 * current row to its end and refuse with a warning and Abort; other failures leave as Error.
 */
#include "edoc/motor/SituacaoCTe.h"

#include "core/U_KAVRO_Sessao.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"

#include <QDateTime>
#include <QFile>

namespace kavro::edoc {
namespace {

const QString kBaseSituacaoCTe = QStringLiteral("Data_Base");
// Used both to read the dates of an answer and to write the package's date. The time is required
// when reading: "10/03/2024 14:05:00" is valid, "10/03/2024" alone is not.
const QString kFormatoDataCTe = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// One state statement; a failure is raised again with the operation's message before the database's.
template <class Corpo>
void unidadeSituacaoCTe(const QString& mensagem, Corpo corpo)
{
    try {
        corpo();
    } catch (const Abort&) {
        // Has to stand before the general handler, so that an Abort keeps its type and does not
        // come out as an Error with a message.
        throw;
    } catch (const std::exception& e) {
        // An empty mensagem leaves the database's text alone; otherwise the two are joined by a
        // carriage return. Whatever the type caught, callers receive an Error.
        throw Error(mensagem.isEmpty() ? exceptionMessage(e) : mensagem + QStringLiteral("\r") + exceptionMessage(e));
    }
}

// Turns an answer's date text into a value or throws. The setters call it before their statement,
// so a bad date stops them with the row untouched.
QDateTime dataTextoCTe(const QString& texto, const char* oQue)
{
    const QDateTime d = QDateTime::fromString(texto.trimmed(), kFormatoDataCTe);
    // The message quotes the text as received, before trimming; oQue is decoded as UTF-8 because
    // callers pass accented words such as "autorização".
    if (!d.isValid())
        throw Error(QStringLiteral("Data de %1 inválida: '%2'.").arg(QString::fromUtf8(oQue), texto));
    return d;
}

// KAVRO_FIS.PKG_CTE.CANCELAR_CTE(id, sysdate, letra) in the caller's unit.
void pacoteCancelarCTe(double id_cte, const char* letra)
{
    db::Query q(kBaseSituacaoCTe);
    // letra is written into the block's text and not bound, so it has to be a literal of the code;
    // the callers give "G" and "C".
    q.sql() << "BEGIN" << QStringLiteral("  KAVRO_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, :data, '%1');").arg(QLatin1String(letra)) << "END;";
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.paramByName("data").setAsString(core::dataServidor().toString(kFormatoDataCTe));
    q.execSql();
}

// Looks for a column, not a row, so it works on an empty query too, and its error names the
// column.
void exigeLinhaCTe(const db::Query& selecao, const char* campo)
{
    if (!selecao.findField(QLatin1String(campo)))
        throw Error(QStringLiteral("A seleção de CT-e não tem a coluna %1.").arg(QLatin1String(campo)));
}

// The numbers of the rows from the current one whose state's first letter is not in `aceitas`, and
// how many rows were walked.
QStringList numerosForaDasSituacoes(db::Query& selecao, const QString& aceitas, int& contadas, int* scan = nullptr)
{
    // Runs once, before the walk, so a query without the column fails even when it has no rows.
    exigeLinhaCTe(selecao, "situacao");
    QStringList numeros;
    for (; !selecao.eof(); selecao.next()) {
        // Only the first letter counts, so "A" and a longer text beginning with A are treated
        // alike.
        const QString letra = selecao.fieldByName(QStringLiteral("situacao")).asString().left(1);
        // The empty test is needed because QString::contains answers true for an empty string;
        // without it a row with no state would be accepted.
        if (letra.isEmpty() || !aceitas.contains(letra))
            numeros << selecao.fieldByName(QStringLiteral("numero_documento")).asString();
        // The emission form is read only when the caller passes a counter, so the export and
        // e-mail checks do not need that column. Rows of form 3 are counted whether or not their
        // state was accepted.
        if (scan && selecao.fieldByName(QStringLiteral("forma_emissao")).asInteger() == 3)
            ++*scan;
        // Adds to the caller's variable without resetting it, so it must arrive as 0.
        ++contadas;
    }
    return numeros;
}

// Callers rely on it not returning: each test after a refusal assumes the earlier ones passed.
[[noreturn]] void recusaSelecaoCTe(const QString& aviso)
{
    ui::dialogs().warning(aviso);
    throw Abort();
}

} // namespace

void setarSituacaoCTeProcessamento(double id_cte)
{
    // The block commits itself, so the P state is recorded once it has run, with no further call
    // by the caller. USER is the name of the database session's user.
    unidadeSituacaoCTe(QStringLiteral("Problemas ao setar a CTe em processamento"), [&] {
        db::Query q(kBaseSituacaoCTe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_FIS.CTE SET SITUACAO = 'P', USUARIO_TRANSMISSAO = TRIM(USER) WHERE ID_CTE = :id_cte;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_cte").setAsFloat(id_cte);
        q.execSql();
    });
}

void setarSituacaoCTeDigitacao(double id_cte)
{
    // Going back to D also sets FORMA_EMISSAO to 1, so the emission form the CT-e had before is
    // not kept.
    unidadeSituacaoCTe(QStringLiteral("Problemas ao setar a CTe em digitação"), [&] {
        db::Query q(kBaseSituacaoCTe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_FIS.CTE SET SITUACAO = 'D', FORMA_EMISSAO = 1 WHERE ID_CTE = :id_cte;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_cte").setAsFloat(id_cte);
        q.execSql();
    });
}

void setarSituacaoCTeAutorizado(const core::TRetornoManager& retorno)
{
    // Any other state is ignored without an error and nothing is written.
    if (retorno.situacao != QLatin1String("A"))
        return;
    unidadeSituacaoCTe(QStringLiteral("Problemas ao setar a CTe para Autorizada"), [&] {
        // Raised inside the unit, so the user reads the operation's message first and this reason
        // after it.
        if (retorno.protocolo.trimmed().isEmpty())
            throw Error(QStringLiteral("O retorno da SEFAZ não trouxe o protocolo de autorização."));
        const QDateTime data = dataTextoCTe(retorno.dataAutorizacao, "autorização");
        db::Query q(kBaseSituacaoCTe);
        q.sql() << "BEGIN"
                << "  UPDATE KAVRO_FIS.CTE SET SITUACAO = 'A', DATA_AUTORIZACAO = :data_autorizacao, NUMERO_PROTOCOLO = :numero_protocolo"
                << "   WHERE ID_CTE = :id_cte;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("data_autorizacao").setAsDateTime(data);
        q.paramByName("numero_protocolo").setAsString(retorno.protocolo);
        q.paramByName("id_cte").setAsFloat(retorno.id_documento);
        q.execSql();
    });
}

void setarSituacaoCTeDenegado(double id_cte)
{
    // The empty message makes a failure show the database's text alone.
    unidadeSituacaoCTe(QString(), [&] {
        db::Transaction unidade(db::Database::named(kBaseSituacaoCTe));
        db::Query q(kBaseSituacaoCTe);
        q.sql() << "BEGIN"
                << "  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"
                << "  UPDATE KAVRO_FIS.CTE SET SITUACAO = 'G' WHERE ID_CTE = :id_cte;"
                << "  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;"
                << "  COMMIT;"
                << "END;";
        q.paramByName("id_cte").setAsFloat(id_cte);
        q.execSql();
        // The block above has already committed the G state when this call starts;
        // unidade.commit() follows the package's work.
        pacoteCancelarCTe(id_cte, "G");
        unidade.commit();
    });
}

// With tipo "R", the value aplicarSituacaoCTe passes, the cancelling package is called as well;
// any other value only updates the CT-e's row.
void setarSituacaoCTeCancelado(double id_cte, const QString& /*chave_acesso*/, const QString& tipo, const QStringList& pXmlCancelamento,
                               const QString& pDataCancelamento)
{
    unidadeSituacaoCTe(QStringLiteral("Problemas ao setar a CTe Cancelado"), [&] {
        const QDateTime data = dataTextoCTe(pDataCancelamento, "cancelamento");
        // An empty list, or one of blank lines, gives a blank text; the statement then omits
        // XML_CANCELAMENTO and the column keeps its value.
        const QString xml = pXmlCancelamento.join(QLatin1Char('\n'));
        db::Transaction unidade(db::Database::named(kBaseSituacaoCTe));
        db::Query q(kBaseSituacaoCTe);
        q.sql() << "BEGIN"
                << "  KAVRO.PKG_RPL.ENABLE_REPLICATION_MODE;"
                << (xml.trimmed().isEmpty()
                        ? QStringLiteral("  UPDATE KAVRO_FIS.CTE SET SITUACAO = 'C', DATA_CANCELAMENTO = :data_cancelamento WHERE ID_CTE = :id_cte;")
                        : QStringLiteral("  UPDATE KAVRO_FIS.CTE SET SITUACAO = 'C', XML_CANCELAMENTO = :xml_cancelamento,"
                                         " DATA_CANCELAMENTO = :data_cancelamento WHERE ID_CTE = :id_cte;"))
                << "  KAVRO.PKG_RPL.DISABLE_REPLICATION_MODE;"
                << "  COMMIT;"
                << "END;";
        // Must stay the same condition that chose the statement above, since :xml_cancelamento
        // exists only in the longer form.
        if (!xml.trimmed().isEmpty())
            q.paramByName("xml_cancelamento").setAsString(xml);
        q.paramByName("data_cancelamento").setAsDateTime(data);
        q.paramByName("id_cte").setAsFloat(id_cte);
        q.execSql();
        if (tipo == QLatin1String("R"))
            pacoteCancelarCTe(id_cte, "C");
        unidade.commit();
    });
}

// Routes by exact letter, and an unknown or empty state changes nothing. D is applied only when
// the caller asks for it, so by default of the flag's false value a CT-e is not sent back to
// typing.
void aplicarSituacaoCTe(const core::TRetornoManager& retorno, bool aplicaDigitacao)
{
    const QString& s = retorno.situacao;
    if (s == QLatin1String("A"))
        setarSituacaoCTeAutorizado(retorno);
    else if (s == QLatin1String("G"))
        setarSituacaoCTeDenegado(retorno.id_documento);
    else if (s == QLatin1String("C"))
        setarSituacaoCTeCancelado(retorno.id_documento, retorno.chaveAcesso, QStringLiteral("R"), retorno.XML, retorno.dataCancelamento);
    else if (s == QLatin1String("P"))
        setarSituacaoCTeProcessamento(retorno.id_documento);
    else if (s == QLatin1String("D") && aplicaDigitacao)
        setarSituacaoCTeDigitacao(retorno.id_documento);
}

QString validaRetornoCancelamentoCTe(const QString& p_numero_protocolo, const QString& p_codigo_retorno_sefaz,
                                     const QString& p_mensagem_cancelamento, const QString& p_justificativa_cancelamento, double id_cte,
                                     const QString& pDataCancelamento, const ui::Progress& log)
{
    const QString codigo = p_codigo_retorno_sefaz.trimmed();
    // Only 101 and 135 are accepted; any other code throws the service's own message before the
    // database is touched.
    if (codigo != QLatin1String("101") && codigo != QLatin1String("135"))
        throw Error(p_mensagem_cancelamento);
    // the service's answer has no date: the recording of the C state writes it
    const bool comData = !pDataCancelamento.trimmed().isEmpty();
    // The null date of the other branch is never bound: comData also decides the statement's text
    // and the parameter below, and the three have to agree.
    const QDateTime data = comData ? dataTextoCTe(pDataCancelamento, "cancelamento") : QDateTime();
    db::Query q(kBaseSituacaoCTe);
    // No COMMIT here, unlike the blocks of the state setters, so this function does not itself
    // commit the update.
    q.sql() << "BEGIN"
            << "  UPDATE KAVRO_FIS.CTE SET NUMERO_PROTOCOLO_CANCELAMENTO = :protocolo, JUSTIFICATIVA_CANCELAMENTO = :justificativa,"
            << (comData ? "         USUARIO_CANCELAMENTO = TRIM(USER), DATA_CANCELAMENTO = :data_cancelamento, SITUACAO = 'C'"
                        : "         USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO = 'C'")
            << "   WHERE ID_CTE = :id_cte;"
            << "END;";
    q.paramByName("protocolo").setAsString(p_numero_protocolo);
    q.paramByName("justificativa").setAsString(p_justificativa_cancelamento);
    if (comData)
        q.paramByName("data_cancelamento").setAsDateTime(data);
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.execSql();
    // The log may be an empty function and is tested before use; the blank line sets the message
    // apart from what was logged earlier.
    if (log) {
        log(QString(), Qt::darkGreen);
        log(p_mensagem_cancelamento, Qt::darkGreen);
    }
    // The trimmed code goes back, so the caller gets "101" or "135" exactly and can tell the two
    // apart.
    return codigo;
}

// True as soon as one of the CT-e's titles has an amount received; the remaining titles are not
// queried. A CT-e without titles gives false.
bool ctePossuiTituloRecebido(double id_cte)
{
    db::Query q(kBaseSituacaoCTe);
    q.sql() << "SELECT CTR.SEQUENCIAL_TITULO_RECEBER FROM KAVRO_FIS.CTE_TITULO_RECEBER CTR WHERE CTR.ID_CTE = :id_cte";
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.open();
    for (; !q.eof(); q.next()) {
        // A second query object is used for each title, because q is still open and being walked.
        db::Query recebido(kBaseSituacaoCTe);
        recebido.sql() << "SELECT KAVRO_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS(:titulo) VALOR FROM DUAL";
        recebido.paramByName("titulo").setAsFloat(q.field(0).asFloat());
        recebido.open();
        if (!recebido.eof() && recebido.field(0).asFloat() > 0)
            return true;
    }
    return false;
}

void verificaSelecaoCancelamentoCTe(db::Query& selecao, int formaEmissao)
{
    int contadas = 0;
    int scan = 0;
    // States come before the SCAN test, so the warning about the emission mode appears only when
    // every selected CT-e is in A.
    const QStringList numeros = numerosForaDasSituacoes(selecao, QStringLiteral("A"), contadas, &scan);
    if (!numeros.isEmpty())
        recusaSelecaoCTe(QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) ") + numeros.join(QLatin1Char(','))
                         + QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "));
    if (contadas == 0)
        recusaSelecaoCTe(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
    // One row of form 3 is enough: forms 1 and 3 together leave scan at 1, which is refused with
    // formaEmissao 1 and accepted with formaEmissao 3.
    if (scan > 0 && formaEmissao != 3)
        recusaSelecaoCTe(QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada transmitida "
                                        "em Contigência SCAN "));
}

void verificaSelecaoExportaXMLCTe(db::Query& selecao)
{
    int contadas = 0;
    // "AC" is a set of accepted letters, not a text to match: a row passes with A or with C.
    const QStringList numeros = numerosForaDasSituacoes(selecao, QStringLiteral("AC"), contadas);
    if (!numeros.isEmpty())
        recusaSelecaoCTe(QStringLiteral("A(s) CTe(s) ") + numeros.join(QLatin1Char(','))
                         + QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                                          "Canceladas! "));
    if (contadas == 0)
        recusaSelecaoCTe(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
}

void verificaSelecaoReenviarEmailCTe(db::Query& selecao, bool pEnviandoAposAutorizacao)
{
    // Leaves before the walk, so the cursor does not move and an empty selection raises no
    // warning.
    if (pEnviandoAposAutorizacao)
        return;
    int contadas = 0;
    const QStringList numeros = numerosForaDasSituacoes(selecao, QStringLiteral("AC"), contadas);
    if (!numeros.isEmpty())
        recusaSelecaoCTe(QStringLiteral("Para a(s) cte(s) ") + numeros.join(QLatin1Char(','))
                         + QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                                          "Autorizadas ou Canceladas! "));
    if (contadas == 0)
        recusaSelecaoCTe(QStringLiteral("Atenção! Selecione uma CTe para prosseguir! "));
}

// Answers by silence: it returns when the user may invoice and throws an Error otherwise, with no
// dialog of its own.
void verificaPermissaoFaturarCte()
{
    db::Query q(kBaseSituacaoCTe);
    q.sql() << "SELECT NVL(F.CTE_PERMITIR_FATURAR, 0) PERMITE FROM KAVRO_RH.FUNCIONARIO F WHERE UPPER(F.USERNAME) = UPPER(:usuario)";
    q.paramByName("usuario").setAsString(core::usuarioAtual());
    q.open();
    // A user without an employee row is refused like one whose flag is null or 0; any other value
    // permits. The names are compared in capitals, so letter case does not matter.
    if (q.eof() || q.field(0).asInteger() == 0)
        throw Error(QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" sub-aba "
                                   "\"CTe\". Por Favor Verifique!"));
}

// Returns 0 for "no trip", both for a manifest number of 0 or less, which runs no query, and for
// one whose orders have no trip with a CT-e.
double viagemDoRomaneioCTe(double sequencial_romaneio)
{
    if (sequencial_romaneio <= 0)
        return 0;
    db::Query q(kBaseSituacaoCTe);
    q.sql() << "SELECT DISTINCT VP.ID_CTE_VIAGEM"
            << "  FROM KAVRO_FIS.CTE_VIAGEM_PEDIDO VP"
            << "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = VP.SEQUENCIAL_PEDIDO"
            << " WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
            << "   AND VP.ID_CTE IS NOT NULL"
            << " ORDER BY VP.ID_CTE_VIAGEM";
    q.paramByName("sequencial_romaneio").setAsFloat(sequencial_romaneio);
    q.open();
    // The order by id makes the result the lowest one: trips 40 and 52 give 40.
    return q.eof() ? 0 : q.field(0).asFloat();
}

void desfazerFaturamentoCTe(double id_viagem, double id_cte, double sequencial_romaneio)
{
    // Only whether a trip exists matters here; its number is not passed on, and id_viagem is used
    // just when there is none.
    const bool doRomaneio = viagemDoRomaneioCTe(sequencial_romaneio) > 0;
    db::Query q(kBaseSituacaoCTe);
    q.sql() << "BEGIN"
            << (doRomaneio ? QStringLiteral("  KAVRO_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte);")
                           : QStringLiteral("  KAVRO_FIS.PKG_CTE.DESFATURAR_CTE(:p_id_viagem, :p_id_cte);"))
            << "  COMMIT;"
            << "END;";
    // The manifest's procedure has no :p_id_viagem in its text, so the parameter is set only for
    // the other one; both places must follow doRomaneio.
    if (!doRomaneio)
        q.paramByName("p_id_viagem").setAsFloat(id_viagem);
    q.paramByName("p_id_cte").setAsFloat(id_cte);
    q.execSql();
}

// Writes the XML as UTF-8 to a file named after the access key. The folder is not created here, so
// one that does not exist ends in the error path.
void exportarXmlCTe(const QString& chave_acesso, const QString& pasta, const QString& xml,
                    const std::function<void(const QString&)>& validaException, const ui::Progress& log)
{
    if (log)
        log(QStringLiteral("Recuperando XML"), Qt::black);
    try {
        // Called before the file is opened: if it throws, no file is created and an earlier export
        // stays as it was.
        if (validaException)
            validaException(xml);
        QFile arquivo(pasta + QStringLiteral("/") + chave_acesso + QStringLiteral(".xml"));
        // Truncate replaces a file of the same name. Failing to open and a negative result from
        // write both lead to the same error with the file's name.
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(xml.toUtf8()) < 0)
            throw Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Problemas ao exportar XML!\r") + exceptionMessage(e);
        // The user sees the error here and the caller still receives it as an Error with the same
        // text; an Abort passes above with no box.
        ui::dialogs().error(texto);
        throw Error(texto);
    }
}

} // namespace kavro::edoc
