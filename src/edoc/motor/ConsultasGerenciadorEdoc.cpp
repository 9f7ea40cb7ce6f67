/*
 * Answers single questions about companies, invoices, CT-e and coupons from the database, turning
 * a missing row into a fallback value or an empty result. Each query function creates its own
 * db::Query, binds, opens and reads the first row, and no state is kept between calls.
 * setarFormaEmissaoNFe is the one that writes, and its block commits by itself. The EPEC timer
 * rule, the expiry notice and the expired-certificate text touch no database and depend on their
 * arguments alone. romaneiosDaSelecao needs the selected ids to be in kavro.clausula_in under key
 * 1 before it is called.
 */
#include "edoc/motor/ConsultasGerenciadorEdoc.h"

#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

namespace kavro::edoc {
namespace {

// The header repeats this name as the default connection of identificacaoPerfilCategoriaPDV, so
// the two must change together.
const QString kBaseGerenciador = QStringLiteral("Data_Base");

// Expects an open query and reads its first column. Callers that look up a stored value cannot
// tell a missing row from a stored 0.
double primeiroNumero(db::Query& q) { return q.eof() ? 0 : q.field(0).asFloat(); }

} // namespace

bool permiteContingenciaFSDA(double codigo_empresa)
{
    db::Query q(kBaseGerenciador);
    q.sql() << "SELECT nvl(permite_contigencia_FSDA,1) permite_contigencia_FSDA"
            << "  FROM kavro_ven.parametros"
            << " WHERE codigo_empresa = :codigo_empresa";
    q.paramByName("codigo_empresa").setAsFloat(codigo_empresa);
    q.open();
    return !q.eof() && q.fieldByName("permite_contigencia_FSDA").asInteger() == 1;
}

bool loteAbateApuracaoFechada(double id_ordem_compra_gado)
{
    db::Query q(kBaseGerenciador);
    // The apuration must match the slaughter date and also list the batch itself; with the date
    // alone, a closed day would count for batches outside it. A null situacao fails the <> 'A'
    // test and is not counted. The joins may count a batch more than once, which does no harm
    // because just "more than zero" is asked.
    q.sql() << "SELECT COUNT(*) QTDE"
            << "  FROM kavro_pec.acerto a"
            << "  JOIN kavro_pec.acerto_lote al ON al.id_acerto = a.id_acerto"
            << "  JOIN kavro_pec.lote_abate la ON la.id_lote_abate = al.id_lote_abate"
            << "  JOIN kavro_pcp.sigsif_apuracao_abate sa ON sa.data_abate = la.data_abate"
            << "  JOIN kavro_pcp.sigsif_apuracao_abate_lote sl ON sl.id_sigsif_apuracao_abate = sa.id_sigsif_apuracao_abate"
            << "                                             AND sl.id_lote_abate = la.id_lote_abate"
            << " WHERE a.id_ordem_compra_gado = :id_ordem_compra_gado"
            << "   AND sa.fechamento_data IS NOT NULL"
            << "   AND sa.situacao <> 'A'";
    q.paramByName("id_ordem_compra_gado").setAsFloat(id_ordem_compra_gado);
    q.open();
    return primeiroNumero(q) > 0;
}

bool verificaGuiaRecolhimentoOrdemCompra(double id_ordem_compra_gado, double codigo_empresa)
{
    db::Query p(kBaseGerenciador);
    p.sql() << "SELECT NVL(INFORMAR_GUIA_RECOLHIMENTO,0)INFORMAR_GUIA_RECOLHIMENTO"
            << "  FROM KAVRO_PEC.PARAMETRO_ORDEM_COMPRA_GADO"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    p.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    p.open();
    // A company without a row, or one that does not inform guides, gets false here and the guides
    // are never queried. False therefore does not by itself mean that the order lacks a guide.
    if (p.eof() || p.fieldByName("INFORMAR_GUIA_RECOLHIMENTO").asInteger() != 1)
        return false;
    db::Query g(kBaseGerenciador);
    // COUNT over the column skips nulls, so a guide row whose number is not filled in does not
    // satisfy the check.
    g.sql() << "SELECT COUNT(NUMERO_GUIA)QTDE_GUIA "
            << "  FROM KAVRO_PEC.ORDEM_COMPRA_GUIA_REC_ICMS"
            << " WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO";
    g.paramByName("ID_ORDEM_COMPRA_GADO").setAsFloat(id_ordem_compra_gado);
    g.open();
    return primeiroNumero(g) > 0;
}

std::optional<double> ordemCompraGadoDaNotaEntrada(double sequencial_nota_entrada)
{
    db::Query q(kBaseGerenciador);
    q.sql() << "SELECT A.ID_ORDEM_COMPRA_GADO"
            << "  FROM KAVRO_PEC.ACERTO A"
            << "  JOIN KAVRO_PEC.ACERTO_NOTA_FISCAL AN ON AN.ID_ACERTO = A.ID_ACERTO"
            << " WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND A.ID_ORDEM_COMPRA_GADO IS NOT NULL";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencial_nota_entrada);
    q.open();
    // The query already leaves out settlements with a null order, so the absence of a row is the
    // whole test for "no order".
    if (q.eof())
        return std::nullopt;
    return q.fieldByName("ID_ORDEM_COMPRA_GADO").asFloat();
}

QString modeloDocumentoNFe(double id_nota)
{
    db::Query q(kBaseGerenciador);
    q.sql() << "SELECT M.CODIGO"
            << "  FROM KAVRO_NFE.NOTA_FISCAL N"
            << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"
            << " WHERE N.ID_NOTA_FISCAL = :NOTA";
    q.paramByName("NOTA").setAsFloat(id_nota);
    q.open();
    const QString codigo = q.eof() ? QString() : q.fieldByName("CODIGO").asString().trimmed();
    // A missing row, an invoice without a model and a code of blanks are all empty after the trim,
    // so one test covers the three.
    return codigo.isEmpty() ? QStringLiteral("55") : codigo;
}

double tipoDocumentoNFe(double id_nota)
{
    db::Query q(kBaseGerenciador);
    q.sql() << "SELECT TIPO_DOCUMENTO FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA";
    q.paramByName("NOTA").setAsFloat(id_nota);
    q.open();
    return primeiroNumero(q);
}

double empresaNotaFiscal(double id_nota_fiscal)
{
    db::Query q(kBaseGerenciador);
    q.sql() << "SELECT CODIGO_EMPRESA FROM KAVRO_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA";
    q.paramByName("NOTA").setAsFloat(id_nota_fiscal);
    q.open();
    return primeiroNumero(q);
}

double empresaCupom(const QString& conexao, double id_cupom)
{
    db::Query q(conexao);
    q.sql() << "SELECT CODIGO_EMPRESA FROM KAVRO_PDV.CUPOM WHERE ID_CUPOM = :CUPOM";
    q.paramByName("CUPOM").setAsFloat(id_cupom);
    q.open();
    return primeiroNumero(q);
}

int contaNFeContingenciaEPEC(double codigo_empresa)
{
    db::Query q(kBaseGerenciador);
    // In the 44-digit access key the state, year and month and CNPJ fill the first 20 positions,
    // so positions 21 and 22 are the model. Testing for '55' keeps out keys of other models such
    // as 65.
    q.sql() << "SELECT COUNT(*) qtd"
            << "  FROM kavro_nfe.nota_fiscal n"
            << " WHERE n.chave_acesso IS NOT NULL"
            << "   AND SUBSTR(n.chave_acesso, 21, 2) = '55'"
            << "   AND n.situacao = 'P'"
            << "   AND n.forma_emissao = 4"
            << "   AND n.codigo_empresa = :codigo_empresa";
    q.paramByName("codigo_empresa").setAsFloat(codigo_empresa);
    q.open();
    return int(primeiroNumero(q));
}

void setarFormaEmissaoNFe(int id_nota, int forma_emissao, const QString& justificativa)
{
    try {
        db::Query q(kBaseGerenciador);
        // The commit inside the block makes the change permanent as soon as execSql returns: a
        // later rollback by the caller cannot undo it, and other work pending in the same session
        // is committed with it.
        q.sql() << " begin "
                << "   kavro_nfe.pkg_nota_fiscal.setarformaemissao(:p_id_nota, "
                << "                                               :p_forma_emissao, "
                << "                                               :p_justificativa); "
                << "   commit; "
                << " end; ";
        // Binding is by name, so this order need not follow the order in the block.
        q.paramByName("p_forma_emissao").setAsInteger(forma_emissao);
        q.paramByName("p_justificativa").setAsString(justificativa);
        q.paramByName("p_id_nota").setAsInteger(id_nota);
        q.execSql();
    } catch (const Error& e) {
        // Just Error is caught and given the prefix; an exception of another type passes through
        // unchanged.
        throw Error(QStringLiteral("Problemas ao setar a forma de Emissão para Contingência! ") + QString::fromUtf8(e.what()));
    }
}

// Worked cases: (1, 5, true) gives 300000 ms with the timer on; (1, 0, true) gives semIntervalo
// with the timer off; (0, 5, true) gives the timer off and the interval left at its default of
// 60000.
ControleContingenciaEPEC controleContingenciaEPEC(int ativa_controle_epec, int controle_epec_intervalo, bool habilitar)
{
    ControleContingenciaEPEC c;
    if (ativa_controle_epec == 1) {
        // Returns before timerLigado is assigned, so the timer stays off even when habilitar is
        // true.
        if (controle_epec_intervalo == 0) {
            c.semIntervalo = true;
            return c;
        }
        // Minutes to milliseconds in int arithmetic: with a 32-bit int the product fits up to
        // 35791 minutes.
        c.intervaloMs = controle_epec_intervalo * 60000;
    } else {
        habilitar = false;
    }
    c.timerLigado = habilitar;
    return c;
}

// With today at 10 March, expiry on 15 March and 30 days of notice, dias is 5 and the notice says
// 5 days are left. With 5 days of notice the same dates give none, because the comparison is
// strict. Expiry today and a past expiry are reported whatever diasNotificacao is.
AvisoCertificado avisoVencimentoCertificado(const std::optional<QDate>& vencimento, const QDate& hojeServidor, int diasNotificacao)
{
    AvisoCertificado a;
    // Without a usable date the notice is set but data stays empty and dataVermelha false, so a
    // notice does not imply a red date on this path.
    if (!vencimento || !vencimento->isValid()) {
        a.aviso = QStringLiteral("Data de Validade do Certificado não encontrada!");
        return a;
    }
    // The date is filled in even when no notice follows, so the caller can show it for a
    // certificate that is still far from expiring.
    a.data = vencimento->toString(QStringLiteral("dd/MM/yyyy"));
    const qint64 dias = hojeServidor.daysTo(*vencimento);
    if (dias > 0 && dias < diasNotificacao)
        a.aviso = QStringLiteral("Faltam ") + QString::number(dias) + QStringLiteral(" Dia(s) para vencer o Certificado Digital!");
    else if (dias == 0)
        a.aviso = QStringLiteral("O Certificado Digital Vence Hoje!");
    else if (dias < 0)
        a.aviso = QStringLiteral("O Certificado Digital expirou!");
    a.dataVermelha = !a.aviso.isEmpty();
    return a;
}

std::optional<QString> textoCertificadoVencido(const QString& retorno)
{
    // The search runs on an upper-case copy so that any casing matches, while the text returned is
    // cut from the original reply.
    const qsizetype p = retorno.toUpper().indexOf(QLatin1String("CERTIFICADO VENCIDO EM"));
    if (p < 0)
        return std::nullopt;
    // The phrase itself takes 22 of the 43 characters, which leaves 21 for what follows it. A
    // shorter reply simply gives what there is.
    return QStringLiteral("Atenção! ") + retorno.mid(p, 43);
}

QString identificacaoPerfilNFe(double id_nota)
{
    // CATEGORIA is kept as text: the category's sequence is compared as a number
    db::Query n(kBaseGerenciador);
    n.sql() << "SELECT n.categoria FROM kavro_nfe.nota_fiscal n WHERE n.id_nota_fiscal = :id_nota";
    n.paramByName("id_nota").setAsFloat(id_nota);
    n.open();
    bool numero = false;
    // Converting here and not in SQL lets text that is no number mean "no profile" instead of a
    // database conversion error. " 12 " becomes 12; "12A", an empty text or a missing row leave
    // numero false, and the second query is not run.
    const double categoria = n.eof() ? 0 : n.field(0).asString().trimmed().toDouble(&numero);
    if (!numero)
        return {};
    db::Query q(kBaseGerenciador);
    q.sql() << "SELECT cp.identificacao_perfil"
            << "  FROM kavro_ven.categoria_pedido cp"
            << " WHERE cp.sequencial_categoria_pedido = :categoria";
    q.paramByName("categoria").setAsFloat(categoria);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

// Looks in kavro_pdv, not in the kavro_ven table used for an NF-e, so the sequence must be one
// from the point of sale. It arrives as a number and needs no conversion step.
QString identificacaoPerfilCategoriaPDV(double categoria, const QString& banco)
{
    db::Query q(banco);
    q.sql() << "SELECT cp.identificacao_perfil"
            << "  FROM kavro_pdv.categoria_pedido cp"
            << " WHERE cp.sequencial_categoria_pedido = :categoria";
    q.paramByName("categoria").setAsFloat(categoria);
    q.open();
    return q.eof() ? QString() : q.field(0).asString();
}

int geraDocSemValidadeFiscal(int id_nota)
{
    db::Query q(kBaseGerenciador);
    // Reaches the category through the outbound invoice, not through the NF-e's own categoria as
    // identificacaoPerfilNFe does. With inner joins, an NF-e without an outbound invoice yields no
    // row and so 0.
    q.sql() << "SELECT NVL(cp.gera_doc_sem_validade_fiscal, 0) AS gera_doc_sem_validade_fiscal"
            << "  FROM kavro_mat.nota_saida ns"
            << "  JOIN kavro_ven.categoria_pedido cp ON cp.sequencial_categoria_pedido = ns.sequencial_categoria_pedido"
            << " WHERE ns.id_nota_fiscal = :id_nota";
    q.paramByName("id_nota").setAsInteger(id_nota);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

double cteEmitidoForaSistema(double id_cte)
{
    db::Query q(kBaseGerenciador);
    // The flag comes back as a double, 0 or whatever the category stores. A null flag, a CT-e
    // without a category and an unknown id all give 0.
    q.sql() << "SELECT NVL(ct.documento_emitido_fora_sistema, 0) AS documento_emitido_fora_sistema"
            << "  FROM kavro_fis.cte c"
            << "  JOIN kavro_fis.categoria_cte ct ON ct.id_categoria_cte = c.id_categoria_cte"
            << " WHERE c.id_cte = :id_cte";
    q.paramByName("id_cte").setAsFloat(id_cte);
    q.open();
    return primeiroNumero(q);
}

QString romaneiosDaSelecao()
{
    db::Query q(kBaseGerenciador);
    // Several invoices can share a load list, so DISTINCT keeps each number to one line, and
    // invoices without a load list are left out.
    q.sql() << "SELECT DISTINCT ns.sequencial_romaneio"
            << "  FROM kavro_mat.nota_saida ns"
            << " WHERE ns.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 1)"
            << "   AND ns.sequencial_romaneio IS NOT NULL"
            << " ORDER BY ns.sequencial_romaneio";
    q.open();
    QStringList romaneios;
    for (; !q.eof(); q.next())
        romaneios << QString::number(q.field(0).asFloat(), 'f', 0);
    // The separator goes just between items: loads 12 and 15 give "12", CR LF, "15" with nothing
    // after it, and a selection without loads gives an empty string.
    return romaneios.join(QStringLiteral("\r\n"));
}

} // namespace kavro::edoc
