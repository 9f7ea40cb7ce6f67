/*
 * Guards the closing and reopening of an incoming invoice: it asks the tax authority for a
 * document's status, confirms it as recipient, looks for inventories and tax periods that lock it,
 * updates return lots and receptions, and weighs approved payable titles. Functions run their own
 * queries on one named connection and hold no data between calls. A refusal from the tax authority
 * part shows an error and throws Abort; the inventory and tax period checks show theirs and return
 * true. Lists of lot and title ids reach SQL through KAVRO.CLAUSULA_IN, so a list must be cleared
 * and filled before the statement that reads it.
 */
#include "inbound/fechamento/VerificacoesFechamento.h"

#include "core/U_KAVRO_ClausulaIn.h"
#include "edoc/motor/U_KAVRO_RetornoSefaz.h"
#include "dbpackages/PKG_RPL.h"
#include "dbpackages/PKG_TITULO_PAGAR.h"
#include "edoc/motor/IFiscalComponents.h"
#include "inbound/sefaz/ManifestacaoDestinatario.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DialogService.h"
#include "platform/xml/Xml.h"

namespace kavro::inbound {

namespace {

const char* const kBaseFechamento = "Data_Base";
// The two keys must stay different: the statements pick their ids by CHAVE alone, so with a shared
// key a title id could be taken for a lot id.
constexpr int kChaveLotesFechamento = 80;
constexpr int kChaveTitulosFechamento = 10;

db::Database bancoFechamento() { return db::Database::named(QString::fromLatin1(kBaseFechamento)); }

// One statement as a unit of its own.
void executaFechamento(db::Query& q)
{
    // The transaction is opened on the query's own database, so the statement and its transaction
    // use the same connection.
    db::inTransaction(q.database(), [&q] { q.execSql(); });
}

// Does not return, so callers need no return statement after it. The reason is given only in the
// dialog, as the Abort thrown afterwards is built without a text.
[[noreturn]] void recusaFechamento(const QString& mensagem)
{
    ui::dialogs().error(mensagem);
    throw Abort();
}

// Builds the start of a sentence which the caller finishes: number 123 and key K give "Nota de
// Entrada 123, Chave de Acesso K". The caller's text has to begin with its own space.
QString prefixoNotaChave(const ChaveFechamento& n)
{
    return QStringLiteral("Nota de Entrada ") + n.numeroNota + QStringLiteral(", Chave de Acesso ") + n.chave;
}

} // namespace

// ---- the tax authority ----

QString codigoOrgaoSefaz(const QString& uf)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    q.sql() << "select codigo_orgao_sefaz from kavro_mat.estado where uf = :puf";
    q.paramByName(QStringLiteral("puf")).setAsString(uf);
    q.open();
    // An unknown uf gives an empty string, not an error.
    return q.eof() ? QString() : q.fieldByName(QStringLiteral("codigo_orgao_sefaz")).asString();
}

// Whatever is not in the list counts as authorised, even an empty status, so the caller must rule
// that out first, as consultaSituacaoSefaz does. The comparison is by text after trimming: " 101 "
// gives CANCELADA, "100" gives AUTORIZADA, and "02" is not the same as "2".
QString situacaoSefazDoStatus(const QString& status)
{
    static const QStringList cancelados = {QStringLiteral("653"), QStringLiteral("101"), QStringLiteral("135"),
                                           QStringLiteral("151"), QStringLiteral("2"),   QStringLiteral("3")};
    return cancelados.contains(status.trimmed()) ? QStringLiteral("CANCELADA") : QStringLiteral("AUTORIZADA");
}

// An "NFE" is looked up by its key in the distribution service, and any other kind goes through
// the CT-e consultation. Both branches only fill status and lida, so that the refusal and the
// mapping to CANCELADA or AUTORIZADA are written once, at the end.
QString consultaSituacaoSefaz(const ChaveFechamento& nota)
{
    edoc::exigeComponentesFiscais();
    QString status;
    // Tells only whether the XML could be parsed. A well-formed reply without a status leaves it
    // true, which is why the status itself is tested as well before the mapping.
    bool lida = true;
    if (nota.especie == QLatin1String("NFE")) {
        const auto componente = edoc::criarSpdNFe(nota.codigoEmpresa);
        const QString orgao = codigoOrgaoSefaz(componente->UF());
        const QString resposta = componente->ConsultarDistribuicaoDFeChave(orgao, componente->CNPJ(), nota.chave);
        pugi::xml_document doc;
        // Only a parse error is turned into the refusal below. The consultation above stays
        // outside the try, so an exception raised by it goes straight to the caller.
        try {
            xml::parse(doc, resposta);
        } catch (const xml::XmlError&) {
            lida = false;
        }
        if (lida) {
            QString docZip;
            // If the reply holds several docZip elements, the last one visited is the one kept.
            for (const pugi::xml_node& n : xml::descendants(doc, "docZip"))
                docZip = xml::text(n);
            try {
                // The document travels packed inside docZip and must be unpacked before it can be
                // parsed. When there is no docZip, the status is read from the reply itself. A
                // parse error here ends in the same refusal as one in the outer reply.
                const QString documento = docZip.isEmpty() ? resposta : componente->DescompactarXMLZip(docZip);
                status = core::lerRetornoConsulta(documento).situacao;
            } catch (const xml::XmlError&) {
                lida = false;
            }
        }
    } else {
        const auto componente = edoc::criarSpdCTe(nota.codigoEmpresa);
        try {
            status = core::lerRetornoConsulta(componente->ConsultarCT(nota.chave)).situacao;
        } catch (const xml::XmlError&) {
            lida = false;
        }
    }
    // a consultation that gave no status cannot tell a cancelled document from an authorised one
    if (!lida || status.trimmed().isEmpty())
        recusaFechamento(prefixoNotaChave(nota) + QStringLiteral(" não pode ser fechada: a situação na sefaz não pôde ser obtida!"));
    return situacaoSefazDoStatus(status);
}

// Returns false when the key is already confirmed, in which case nothing is sent, and true when
// this call obtained the confirmation and stored its history. A rejected event does not return at
// all, since recusaFechamento throws.
bool confirmaOperacaoSefaz(const ChaveFechamento& nota)
{
    if (core::confirmacaoManifestada(nota.chave))
        return false;
    const QString dataHora = dataHoraEventoServidor();
    const auto componente = edoc::criarSpdNFe(nota.codigoEmpresa);
    const QString resposta = componente->EnviarManifestacaoDestinatario(
        1, nota.chave, componente->CNPJ(), QStringLiteral("Confirmação Manifesto"), dataHora, 1,
        edoc::buscarFusoHorario(componente->UF()), QStringLiteral("91"));
    const core::TRetornoManager r = core::lerRetornoSefaz(resposta);
    // 573: the confirmation was registered before, which is what the close needs
    if (r.situacao != QLatin1String("135") && r.situacao != QLatin1String("573"))
        recusaFechamento(prefixoNotaChave(nota) + QStringLiteral(" não pode ser manifestada pelo seguinte motivo: ") +
                         r.descricaoSituacao + QLatin1Char('!'));
    // The history is written only after the reply was accepted, so a rejected event leaves no row.
    // Sending cannot be rolled back: if this write fails, the confirmation still stands at the tax
    // authority, and a repeated call answered with 573 passes the test above and reaches this
    // write again.
    db::inTransaction(bancoFechamento(), [&] { gravaHistoricoManifesto(nota.chave, QStringLiteral("1"), resposta); });
    return true;
}

// An invalid QVariant means that the key has no consultation row. A valid one is the id that
// marcaChaveCancelada expects.
QVariant idConsultaRetornoChave(const QString& chave)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    q.sql() << "select id_mdeconsultaretorno, situacao_nfe from kavro_fis.mde_consultaretorno where chave = :chave";
    q.paramByName(QStringLiteral("chave")).setAsString(chave);
    q.open();
    return q.eof() ? QVariant() : q.fieldByName(QStringLiteral("id_mdeconsultaretorno")).value();
}

// Changes the row by its id, not by the access key. A NULL id would match nothing, because in SQL
// an equality with NULL is never true.
void marcaChaveCancelada(const QVariant& idConsultaRetorno)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    q.sql() << "UPDATE kavro_fis.mde_consultaretorno"
            << "   SET situacao_nfe = 'CANCELADA'"
            << " WHERE id_mdeconsultaretorno = :id_mdeconsultaretorno";
    q.paramByName(QStringLiteral("id_mdeconsultaretorno")).setValue(idConsultaRetorno);
    executaFechamento(q);
}

// ---- locks of the period ----

bool verificaInventarioFechado(const QString& acao, double sequencialNota)
{
    // The date conditions of each action, by the company's choice of inventory date. The day of an
    // inventory's date is compared through the entry day and the day after it, bound below:
    // DATA_ENTRADA < TRUNC(X) is :dia_seguinte <= X, DATA_ENTRADA = TRUNC(X) is :dia <= X < :dia_seguinte.
    const char* condicao = nullptr;
    // Closing is stopped only by inventories dated after the entry day: for an entry on the 10th,
    // one at 18:00 on the 10th passes and one at 00:00 on the 11th blocks. Reopening is stricter.
    // By base date, an inventory at the very moment of entry already blocks. By count date, a
    // count that ended on the 10th at 18:00 blocks if the invoice was created that day at 09:00,
    // but not if it was created at 19:00. Any other action name is never blocked.
    if (acao == QLatin1String("Fechar"))
        condicao = "   AND ((P.UTILIZA_DATA_BASE_INVENTARIO = 1 AND :dia_seguinte_base <= I.DATA_BASE_ESTOQUE)"
                   "     OR (P.UTILIZA_DATA_BASE_INVENTARIO = 0 AND :dia_seguinte_contagem <= I.DATA_FIM_CONTAGEM))";
    else if (acao == QLatin1String("Reabrir"))
        condicao = "   AND ((P.UTILIZA_DATA_BASE_INVENTARIO = 1 AND NE.DATA_ENTRADA <= I.DATA_BASE_ESTOQUE)"
                   "     OR (P.UTILIZA_DATA_BASE_INVENTARIO = 0 AND (:dia_seguinte_contagem <= I.DATA_FIM_CONTAGEM"
                   "         OR (NE.DATA_CRIACAO >= :dia_entrada AND NE.DATA_CRIACAO < :dia_seguinte_criacao"
                   "             AND NE.DATA_CRIACAO <= I.DATA_FIM_CONTAGEM))))";
    else
        return false;
    db::Query nota(QString::fromLatin1(kBaseFechamento));
    nota.sql() << "SELECT DATA_ENTRADA FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada";
    nota.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    nota.open();
    // Without the invoice or its entry date there is no day to compare with, so the answer is "not
    // blocked".
    if (nota.eof() || nota.fieldByName(QStringLiteral("DATA_ENTRADA")).isNull())
        return false;
    const QDate entrada = nota.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().date();
    // The time of day is dropped: an entry on the 10th at 15:30 gives 00:00 on the 10th and 00:00
    // on the 11th, the limits of a half-open day.
    const QDateTime dia(entrada, QTime(0, 0)), diaSeguinte(entrada.addDays(1), QTime(0, 0));

    db::Query q(QString::fromLatin1(kBaseFechamento));
    // The joins narrow the search to inventories that list a product of one of the invoice's
    // items, in a warehouse of the invoice's company. They are inner joins, so an invoice whose
    // company has no PARAMETROS row is never blocked. The joins can repeat an inventory, which
    // does no harm because only the first row, the lowest id, is read for the message.
    q.sql() << "SELECT I.ID_INVENTARIO"
            << "  FROM KAVRO_MAT.NOTA_ENTRADA NE"
            << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
            << "  JOIN KAVRO_MAT.ITEM_ENTRADA IE ON IE.SEQUENCIAL_NOTA_ENTRADA = NE.SEQUENCIAL_NOTA_ENTRADA"
            << "  JOIN KAVRO_MAT.MATERIAL MA ON MA.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
            << "  JOIN KAVRO_VEN.PRODUTO PR ON PR.CODIGO_MATERIAL = MA.CODIGO_MATERIAL"
            << "  JOIN KAVRO_PCP.INVENTARIO_PRODUTO IP ON IP.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO"
            << "  JOIN KAVRO_PCP.INVENTARIO I ON I.ID_INVENTARIO = IP.ID_INVENTARIO"
            << "  JOIN KAVRO_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO"
            << "                                AND AL.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
            << "  JOIN KAVRO_PCP.PARAMETROS P ON P.CODIGO_EMPRESA = NE.CODIGO_EMPRESA"
            << " WHERE NE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
            << "   AND I.SITUACAO = 2"
            << "   AND CNE.ATUALIZA_ESTOQUE_ENTRADA = 'N'" << condicao << " ORDER BY I.ID_INVENTARIO";
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    // The two conditions use different parameters: "Fechar" has no dia_entrada or
    // dia_seguinte_criacao, and "Reabrir" has no dia_seguinte_base. Each name is therefore looked
    // up first and bound only if the statement contains it. A new date parameter in a condition
    // must be added here too.
    for (const char* nome : {"dia_seguinte_base", "dia_seguinte_contagem", "dia_seguinte_criacao"})
        if (db::Param* p = q.findParam(QString::fromLatin1(nome)))
            p->setAsDateTime(diaSeguinte);
    if (db::Param* p = q.findParam(QStringLiteral("dia_entrada")))
        p->setAsDateTime(dia);
    q.open();
    if (q.eof())
        return false;
    ui::dialogs().error(QStringLiteral("Atenção! Não é possível ") + acao + QStringLiteral(" a Nota pois existe o Inventário ") +
                        q.fieldByName(QStringLiteral("ID_INVENTARIO")).asString() +
                        QStringLiteral(" finalizado com data posterior a data de Entrada da Nota."));
    return true;
}

// True means that at least one item of the invoice falls in a closed period of its company, and
// that the user has already been told which kind of period to reopen. The caller only has to stop.
bool verificaApuracaoFechada(double sequencialNota)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    // Two scalar counts over DUAL give exactly one row, with zeros when nothing matches, so the
    // fields can be read without testing eof.
    q.sql() << "SELECT (SELECT COUNT(*)"
            << "          FROM KAVRO_MAT.ITEM_ENTRADA IE, KAVRO_FIS.V_NOTA_ENTRADA_ICMS V, KAVRO_FIS.APURACAO_ICMS A"
            << "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :nota_icms"
            << "           AND V.ID_ITEM_NOTA = IE.SEQUENCIAL_ITEM_ENTRADA"
            << "           AND A.CODIGO_EMPRESA = V.CODIGO_EMPRESA"
            << "           AND A.DATA_FECHAMENTO IS NOT NULL"
            << "           AND V.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL) APURACAO_ICMS_IPI,"
            << "       (SELECT COUNT(*)"
            << "          FROM KAVRO_MAT.ITEM_ENTRADA IE, KAVRO_FIS.V_NOTA_ENTRADA_PIS_COFINS V, KAVRO_FIS.APURACAO_PIS_COFINS A"
            << "         WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :nota_pis_cofins"
            << "           AND V.ID_ITEM_NOTA = IE.SEQUENCIAL_ITEM_ENTRADA"
            << "           AND A.CODIGO_EMPRESA = V.CODIGO_EMPRESA"
            << "           AND A.DATA_FECHAMENTO IS NOT NULL"
            << "           AND V.DATA_ENTRADA BETWEEN A.DATA_INICIAL AND A.DATA_FINAL) APURACAO_PIS_COFINS"
            << "  FROM DUAL";
    // The same invoice id is bound twice because each count has a parameter name of its own.
    q.paramByName(QStringLiteral("nota_icms")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("nota_pis_cofins")).setAsFloat(sequencialNota);
    q.open();
    const bool icms = q.fieldByName(QStringLiteral("APURACAO_ICMS_IPI")).asFloat() > 0;
    const bool pisCofins = q.fieldByName(QStringLiteral("APURACAO_PIS_COFINS")).asFloat() > 0;
    // The case of both periods is tested first; otherwise the user would be told of one, reopen
    // it, and then be stopped by the other.
    if (icms && pisCofins)
        ui::dialogs().error(QStringLiteral(
            "Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão fechadas. "
            "Por favor, reabra as apurações para prosseguir com a reabertura da Nota!"));
    else if (icms)
        ui::dialogs().error(QStringLiteral(
            "Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. "
            "Por favor, reabra a apuração para prosseguir com a reabertura da Nota!"));
    else if (pisCofins)
        ui::dialogs().error(QStringLiteral(
            "Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. "
            "Por favor, reabra a apuração para prosseguir com a reabertura da Nota!"));
    return icms || pisCofins;
}

// ---- returns and receptions ----

QVector<double> lotesDevolucaoNota(double sequencialNota)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    // NOTA_SAIDA adds no column and only requires that the report's order has an outgoing invoice.
    // An order with three of them would list the same lot three times, hence the DISTINCT.
    q.sql() << "SELECT DISTINCT L.ID_LOTE_DEVOLUCAO"
            << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B, KAVRO_MAT.NOTA_SAIDA NS, KAVRO_VEN.LOTE_DEVOLUCAO L"
            << " WHERE NS.SEQUENCIAL_PEDIDO = B.SEQUENCIAL_PEDIDO"
            << "   AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
            << "   AND B.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
            << " ORDER BY L.ID_LOTE_DEVOLUCAO";
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    q.open();
    QVector<double> lotes;
    for (q.first(); !q.eof(); q.next())
        lotes << q.fieldByName(QStringLiteral("ID_LOTE_DEVOLUCAO")).asFloat();
    return lotes;
}

// With fim true the lots are stamped with the database's time and user; with false both columns
// are emptied, which undoes the stamp. An empty list updates nothing, since the subselect then
// finds no ids.
void marcaFimProcessoLotes(const QVector<double>& lotes, bool fim)
{
    db::inTransaction(bancoFechamento(), [&] {
        // Clearing has to come before filling, or lots left under this key by an earlier call
        // would be updated along with the current ones.
        core::limpaClausulaIn(kChaveLotesFechamento);
        for (double id : lotes)
            core::insereClausulaIn(kChaveLotesFechamento, id);
        db::Query q(QString::fromLatin1(kBaseFechamento));
        q.sql() << " UPDATE KAVRO_VEN.LOTE_DEVOLUCAO  ";
        if (fim)
            q.sql() << "  SET DATA_FIM_PROCESSO    = SYSDATE " << "     ,USUARIO_FIM_PROCESSO = USER ";
        else
            q.sql() << "  SET DATA_FIM_PROCESSO    = NULL " << "     ,USUARIO_FIM_PROCESSO = NULL ";
        q.sql() << " WHERE ID_LOTE_DEVOLUCAO IN (SELECT C.NUMERO FROM KAVRO.CLAUSULA_IN C WHERE C.CHAVE = :chave_in)";
        q.paramByName(QStringLiteral("chave_in")).setAsInteger(kChaveLotesFechamento);
        q.execSql();
    });
}

// An invalid QVariant means that no return invoice with an electronic document was found; a return
// whose outgoing invoice has no such document yet drops out through the joins. A row that is found
// always gives a valid value, so callers should test validity first. With several returns, the one
// with the lowest id_nota_devolucao decides.
QVariant situacaoNotaDevolucao(double sequencialNota)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    q.sql() << "   SELECT nfe.situacao situacao_devolucao     "
            << "     FROM kavro_mat.entrada_nota_devolucao e, kavro_mat.nota_devolucao ne,"
            << "          kavro_mat.nota_saida ns, kavro_nfe.nota_fiscal nfe"
            << "    WHERE e.sequencial_nota_entrada = :seq_nota_entrada"
            << "      AND ne.id_nota_devolucao = e.id_nota_devolucao"
            << "      AND ns.sequencial_nota_saida = ne.sequencial_nota_saida"
            << "      AND nfe.id_nota_fiscal = ns.id_nota_fiscal"
            << "    ORDER BY ne.id_nota_devolucao";
    q.paramByName(QStringLiteral("seq_nota_entrada")).setAsFloat(sequencialNota);
    q.open();
    return q.eof() ? QVariant() : QVariant(q.fieldByName(QStringLiteral("situacao_devolucao")).asString());
}

void reabreRecepcaoProduto(const QVariant& notaEntrada, const QVariant& serie)
{
    const db::Database banco = bancoFechamento();
    db::inTransaction(banco, [&] {
        db::Query q(QString::fromLatin1(kBaseFechamento));
        q.sql() << " UPDATE KAVRO_VEN.RECEPCAO_PRODUTO"
                << "    SET DATA_FIM_PROCESSO    = NULL"
                << "       ,USUARIO_FIM_PROCESSO = NULL"
                << " WHERE NUMERO_NOTA_ENTRADA = :NOTA_ENTRADA"
                << "   AND SERIE               = :SERIE";
        // Number and series must both match. A NULL in either one selects no reception, and the
        // update then changes nothing without raising an error.
        q.paramByName(QStringLiteral("NOTA_ENTRADA")).setValue(notaEntrada);
        q.paramByName(QStringLiteral("SERIE")).setValue(serie);
        q.execSql();
        dbpackages::PKG_RPL::DISABLE_REPLICATION_MODE(banco);
    });
}

void apagaItensObservacaoTitulos(double sequencialNota)
{
    const db::Database banco = bancoFechamento();
    db::inTransaction(banco, [&] {
        // The object needs a name: it lives until the lambda ends and so spans the package call
        // below, whereas an unnamed temporary would be destroyed before that call.
        const dbpackages::PKG_RPL::ModoReplicacao replicacao(banco);
        dbpackages::PKG_TITULO_PAGAR::APAGAR_ITENS_OBS_TITULO(banco, sequencialNota);
    });
}

// Three conditions must hold together: a positive limit for the company, a first occurrence report
// without physical receipt whose reason is marked as weight loss, and at least one material with a
// large enough difference. The first two are cheap lookups, so the divergence function runs only
// when they hold.
bool diferencaQuebraPeso(double sequencialNota, double codigoEmpresa)
{
    db::Query parametros(QString::fromLatin1(kBaseFechamento));
    parametros.sql() << "SELECT LIMITE_QUEBRA_PESO FROM KAVRO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa";
    parametros.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    parametros.open();
    // A company without a parameter row gets limit 0, which the test further down treats as
    // switched off.
    const double limite = parametros.eof() ? 0 : parametros.fieldByName(QStringLiteral("LIMITE_QUEBRA_PESO")).asFloat();

    db::Query motivo(QString::fromLatin1(kBaseFechamento));
    motivo.sql() << "SELECT B.GERA_RECEPCAO_FISICA, M.QUEBRA_PESO"
                 << "  FROM KAVRO_VEN.BOLETIM_OCORRENCIA_DEV B"
                 << "  JOIN KAVRO_VEN.MOTIVO_DEVOLUCAO_VENDA M ON M.CODIGO_MOTIVO_DEVOLUCAO_VENDA = B.CODIGO_MOTIVO_DEVOLUCAO_VENDA"
                 << " WHERE B.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota"
                 << " ORDER BY B.ID_BOLETIM_OCORRENCIA_DEV";
    motivo.paramByName(QStringLiteral("sequencial_nota")).setAsFloat(sequencialNota);
    motivo.open();
    // Only the report with the lowest id is looked at, even if the invoice has more.
    if (motivo.eof() || motivo.fieldByName(QStringLiteral("GERA_RECEPCAO_FISICA")).asInteger() != 0 ||
        motivo.fieldByName(QStringLiteral("QUEBRA_PESO")).asInteger() != 1 || !(limite > 0))
        return false;

    db::Query ppl(QString::fromLatin1(kBaseFechamento));
    // The threshold is the fixed 1 in this statement, while the company's limit only switches the
    // check on. With a limit of 0.5, a difference of 1 gives true and one of 0.8 gives false;
    // negative differences do not count.
    ppl.sql() << "SELECT PPL.CODIGO_MATERIAL"
              << "  FROM TABLE(KAVRO_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:SEQUENCIAL_NOTA)) PPL  "
              << " WHERE PPL.DIFERENCA_AJUSTE_MANUAL >= 1";
    ppl.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsFloat(sequencialNota);
    ppl.open();
    return !ppl.eof();
}

// ---- the payable titles ----

ParametrosFinanceirosFechamento parametrosFinanceirosFechamento(double codigoEmpresa)
{
    db::Query q(QString::fromLatin1(kBaseFechamento));
    q.sql() << "SELECT APROVA_TITULO_FECHAMENTO_NOTA, PERMITE_APROVACAO_CRIADOR"
            << "  FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa";
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(codigoEmpresa);
    q.open();
    // Without a row for the company, the struct keeps its own default values.
    ParametrosFinanceirosFechamento p;
    if (!q.eof()) {
        p.aprovaTituloFechamentoNota = q.fieldByName(QStringLiteral("APROVA_TITULO_FECHAMENTO_NOTA")).asInteger();
        p.permiteAprovacaoCriador = q.fieldByName(QStringLiteral("PERMITE_APROVACAO_CRIADOR")).asInteger();
    }
    return p;
}

// Collects the invoice's titles, stores their ids under kChaveTitulosFechamento, checks whether
// one of them is approved, and then decides by the company's two parameters. True means that the
// reopening must be refused; no message is shown here, so telling the user is left to the caller.
bool titulosAprovadosImpedemReabertura(double sequencialNota, const ParametrosFinanceirosFechamento& p)
{
    // Done before the search, so that even an invoice without titles leaves no ids of an earlier
    // invoice under this key.
    core::limpaClausulaIn(kChaveTitulosFechamento);
    db::Query titulos(QString::fromLatin1(kBaseFechamento));
    // The two halves exclude each other: titles are taken through the invoice's due dates, and the
    // direct link by sequencial_nota_entrada counts only if the invoice has no due dates at all. A
    // NULL situacao_aprovacao or origem also drops a title, because neither <> nor NOT IN is true
    // for NULL. A title without a matching kind stays in, and COALESCE makes it one that needs no
    // approval.
    titulos.sql() << "SELECT t.sequencial_titulo_pagar, t.sequencial_especie_titulo,"
                  << "       COALESCE(e.Necessita_Aprovacao, 0) Necessita_Aprovacao"
                  << "  FROM kavro_fin.titulo_pagar t"
                  << "  LEFT JOIN kavro_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo"
                  << " WHERE t.sequencial_titulo_pagar IN (SELECT v.sequencial_titulo_pagar FROM kavro_mat.vencimentos_nota v"
                  << "                                      WHERE v.sequencial_nota_entrada = :nota_vencimentos)"
                  << "   AND t.situacao_aprovacao <> 'C'"
                  << "   AND t.origem NOT IN ('A', 'T')"
                  << " UNION "
                  << "SELECT t.sequencial_titulo_pagar, t.sequencial_especie_titulo,"
                  << "       COALESCE(e.Necessita_Aprovacao, 0) Necessita_Aprovacao"
                  << "  FROM kavro_fin.titulo_pagar t"
                  << "  LEFT JOIN kavro_fin.especie_titulo e ON e.sequencial_especie_titulo = t.sequencial_especie_titulo"
                  << " WHERE t.sequencial_nota_entrada = :nota_titulos"
                  << "   AND NOT EXISTS (SELECT 1 FROM kavro_mat.vencimentos_nota v WHERE v.sequencial_nota_entrada = :nota_sem_vencimentos)"
                  << "   AND t.situacao_aprovacao <> 'C'"
                  << "   AND t.origem NOT IN ('A', 'T')";
    titulos.paramByName(QStringLiteral("nota_vencimentos")).setAsFloat(sequencialNota);
    titulos.paramByName(QStringLiteral("nota_titulos")).setAsFloat(sequencialNota);
    titulos.paramByName(QStringLiteral("nota_sem_vencimentos")).setAsFloat(sequencialNota);
    titulos.open();
    bool algum = false, necessitaAprovacao = false;
    for (titulos.first(); !titulos.eof(); titulos.next()) {
        algum = true;
        core::insereClausulaIn(kChaveTitulosFechamento, titulos.fieldByName(QStringLiteral("sequencial_titulo_pagar")).asFloat());
        // One title that needs approval is enough to set the flag for the whole invoice.
        if (titulos.fieldByName(QStringLiteral("Necessita_Aprovacao")).asInteger() == 1)
            necessitaAprovacao = true;
    }
    if (!algum)
        return false;

    db::Query aprovados(QString::fromLatin1(kBaseFechamento));
    // Reads the ids stored by the loop above, so it looks only at this invoice's titles.
    aprovados.sql() << "SELECT t.sequencial_titulo_pagar "
                    << "  FROM kavro_fin.titulo_pagar t  "
                    << " WHERE t.situacao_aprovacao IN ('V','A') "
                    << "   AND t.sequencial_titulo_pagar IN (SELECT c.numero FROM kavro.clausula_in c WHERE c.chave = :chave_in)";
    aprovados.paramByName(QStringLiteral("chave_in")).setAsInteger(kChaveTitulosFechamento);
    aprovados.open();
    const bool existeAprovado = !aprovados.eof();

    // With both parameters 0 and no title needing approval, a single approved title blocks the
    // reopening. If one title does need approval, this case does not apply, nor does the next one,
    // and the result is false.
    if (p.aprovaTituloFechamentoNota == 0 && p.permiteAprovacaoCriador == 0 && !necessitaAprovacao)
        return existeAprovado;
    if (p.aprovaTituloFechamentoNota == 0 && p.permiteAprovacaoCriador == 1 && necessitaAprovacao && existeAprovado) {
        db::Query alcada(QString::fromLatin1(kBaseFechamento));
        // Looks for the connected database user in the approval hierarchy that belongs to the
        // titles' kinds. One row of type 'V' or 'A', for any one of the titles, is enough.
        alcada.sql() << "/*DB#376*/ SELECT h.tipo"
                     << "  FROM kavro_fin.titulo_pagar t, kavro_fin.especie_titulo e, kavro_ger.tipo_alcada ta,"
                     << "       kavro_ger.alcada a, kavro_ger.alcada_hierarquia h, kavro_rh.funcionario f"
                     << " WHERE t.sequencial_titulo_pagar IN (SELECT c.numero FROM kavro.clausula_in c WHERE c.chave = :chave_in)"
                     << "   AND e.sequencial_especie_titulo = t.sequencial_especie_titulo"
                     << "   AND ta.id_tipo_alcada = e.id_tipo_alcada"
                     << "   AND a.id_tipo_alcada = ta.id_tipo_alcada"
                     << "   AND h.id_alcada = a.id_alcada"
                     << "   AND f.codigo_funcionario = h.codigo_funcionario"
                     << "   AND f.username = USER"
                     << "   AND h.tipo IN ('V','A')";
        alcada.paramByName(QStringLiteral("chave_in")).setAsInteger(kChaveTitulosFechamento);
        alcada.open();
        // No row means that the user has no such role, so the approved titles block the reopening;
        // a user who has one may go on.
        return alcada.eof();
    }
    // The remaining combinations do not block. For example, with aprovaTituloFechamentoNota equal
    // to 1 the result is false even when approved titles exist.
    return false;
}

} // namespace kavro::inbound
