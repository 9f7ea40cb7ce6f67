/*
 * Prints the financial papers that go with a set of selected NF-e documents, and undoes the
 * invoicing of load-list rows. The documents road puts the selected notes under an IN-list key,
 * reads their outbound invoices, splits those between duplicatas and bank slips under two more
 * keys, then prints or previews each kind, followed by the credit voucher, the pending delivery
 * receipts and the pallet voucher. The IN-list keys, the duplicata statement and the global slip
 * form are shared state, so they have to be filled before the step that reads them. The undo part
 * works one row at a time, each in its own transaction.
 */
#include "edoc/acompanhamentos/DocumentosEdoc.h"

#include "edoc/acompanhamentos/AcompanhamentosEdocNativo.h"

#include "banking/boletos/IImpressaoBoleto.h"
#include "core/U_KAVRO_ClausulaIn.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Sessao.h"
#include "edoc/motor/AcompanhamentosEdoc.h"
#include "edoc/motor/DocumentoNFe.h"
#include "edoc/papeis/FormularioPreImpressoEdoc.h"
#include "edoc/papeis/RelatoriosEdoc.h"
#include "edoc/motor/SelecaoGerenciadorEdoc.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Transaction.h"
#include "platform/report/Report.h"
#include "platform/ui/DialogService.h"

#include <QDate>

namespace kavro::edoc {
namespace {

const QString kBaseDocumentos = QStringLiteral("Data_Base");
// These key numbers are also written as literals in the SQL texts (ci.chave = 7, 8 and 9), so a
// constant and its statements have to change together.
constexpr int kChaveNFeDocumentos = 7;
constexpr int kChaveDuplicataDocumentos = 8;
constexpr int kChaveBoletoDocumentos = 9;

// An absent column and a null one both read as 0, so callers can't tell them from a stored zero.
// The ids and counts read here therefore treat 0 as "none".
double numeroDocumentos(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f && !f->isNull() ? f->asFloat() : 0;
}

// An absent column gives an empty text, so a comparison such as origem against "DE" is simply
// false when the query doesn't bring that column.
QString textoDocumentos(const db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

// The duplicata routines of this library, by layout name. None ships: an installation that prints one
// of the named layouts adds its routine here.
struct RotinaDuplicataNomeada {
    const char* nome;
    RotinaDuplicata rotina;
};
// An array can't have zero elements, so one entry with a null routine holds the place.
// rotinaDuplicata skips entries without a routine, so this one never matches.
constexpr RotinaDuplicataNomeada kRotinasDuplicata[] = {{"", nullptr}};

// Layout names that are accepted even when no routine is registered for them. imprimeDuplicata
// answers such a name with an error message and goes on, while a name outside this list stops the
// whole road.
const char* const kLayoutsDuplicataComRotina[] = {"EX_EDOC_IMPRESSAO_DUPLICATA_TRAVOLINDE", "EX_EDOC_IMPRESSAO_DUPLICATA_OLTREVIA",
                                                  "EX_IMPRESSAO_DUPLICATA_TRAVOLINDE"};

// Q_Documentos_Financeiros: the outbound invoices of the NF-e under key 7, newest first.
QStringList sqlDocumentosFinanceiros()
{
    // The kind comes from the order's collection kind and only falls back to the invoice's titles
    // (the highest kind id among them) when the order gives none; anything but 'CA', null
    // included, becomes 'N' and so goes to the slips. The left joins keep invoices without load
    // list or order. The descending order matters: the caller takes company, marchant and
    // distribuir from the first row.
    return {"SELECT n.codigo_empresa, r.distribuir, r.sequencial_romaneio,",
            "       (SELECT COUNT(1) FROM kavro_ven.pedido pm",
            "          JOIN kavro_fin.representante rp ON rp.codigo_representante = pm.codigo_representante",
            "          JOIN kavro_fin.tipo_comissao tc ON tc.id_tipo_comissao = rp.id_tipo_comissao",
            "         WHERE pm.sequencial_romaneio = n.sequencial_romaneio",
            "           AND pm.codigo_cliente_representante = pm.codigo_cliente",
            "           AND tc.composicao = 'R') AS marchant,",
            "       CASE WHEN COALESCE(ecp.tipo, ecn.tipo) = 'CA' THEN 'S' ELSE 'N' END AS duplicata,",
            "       n.sequencial_nota_saida, nf.origem",
            "  FROM kavro_mat.nota_saida n",
            "  LEFT JOIN kavro_nfe.nota_fiscal nf ON nf.id_nota_fiscal = n.id_nota_fiscal",
            "  LEFT JOIN kavro_ven.romaneio r ON r.sequencial_romaneio = n.sequencial_romaneio",
            "  LEFT JOIN kavro_ven.pedido p ON p.sequencial_pedido = n.sequencial_pedido",
            "  LEFT JOIN kavro_fin.especie_cobranca ecp ON ecp.id_especie_cobranca = p.id_especie_cobranca",
            "  LEFT JOIN kavro_fin.especie_cobranca ecn ON ecn.id_especie_cobranca =",
            "       (SELECT MAX(t.id_especie_cobranca) FROM kavro_fin.titulo_receber t",
            "          JOIN kavro_fin.relacionamento_titulo_receber tn ON tn.sequencial_titulo_receber = t.sequencial_titulo_receber",
            "         WHERE tn.sequencial_nota_saida = n.sequencial_nota_saida)",
            " WHERE n.id_nota_fiscal IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 7)",
            " order by n.sequencial_nota_saida desc"};
}

// Q_VerificaMarchant: the romaneio's orders whose representative has commission type 3.
int representantesMarchant(double romaneio)
{
    // Only the difference between zero and more counts for the caller: it decides between the
    // bills by instalment and the bills by title in escolheSqlDuplicata.
    db::Query q(kBaseDocumentos);
    q.sql() << "SELECT /*PRG#4492*/ COUNT(1) QTDE FROM kavro_ven.pedido p"
            << "  JOIN kavro_fin.representante r ON r.codigo_representante = p.codigo_representante"
            << " WHERE p.sequencial_romaneio = :SEQUENCIAL_ROMANEIO AND r.ID_TIPO_COMISSAO = 3";
    q.paramByName("SEQUENCIAL_ROMANEIO").setAsFloat(romaneio);
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

} // namespace

// Answers null both for an unknown layout and for a known one without a routine;
// layoutDuplicataComRotina is what tells the two apart.
RotinaDuplicata rotinaDuplicata(const QString& layout)
{
    for (const RotinaDuplicataNomeada& r : kRotinasDuplicata)
        if (r.rotina && layout == QLatin1String(r.nome))
            return r.rotina;
    return nullptr;
}

// The comparison is case-sensitive against upper-case names, so the layout has to arrive trimmed
// and in upper case, as imprimeDuplicata hands it over.
bool layoutDuplicataComRotina(const QString& layout)
{
    for (const char* nome : kLayoutsDuplicataComRotina)
        if (layout == QLatin1String(nome))
            return true;
    return false;
}

// Branches other than FRIG and SOAP always get the standard statement. For those two, marchant 1
// or distribuir "C" gives Marchant; marchant 0 and distribuir "S" gives SemTitulo when
// representantesMarchant is 2 and MetodoC when it is 0. The branch is normalised here, but
// distribuir is compared as it comes, so the caller trims it.
SqlDuplicata escolheSqlDuplicata(const QString& ramoAtividade, double marchant, const QString& distribuir, int representantesMarchant)
{
    const QString ramo = ramoAtividade.trimmed().toUpper();
    if (ramo != QLatin1String("FRIG") && ramo != QLatin1String("SOAP"))
        return SqlDuplicata::Padrao;
    if (marchant <= 0 && distribuir != QLatin1String("C"))
        return representantesMarchant > 0 ? SqlDuplicata::SemTitulo : SqlDuplicata::MetodoC;
    return SqlDuplicata::Marchant;
}

// Every variant ends in the same filter on key 8, so the text is only useful while that key holds
// the invoices. The column sets are not identical: SemTitulo has no data_vencimento and brings
// data_emissao and dias instead, so whoever prints it has to work out the due date from those two.
QString textoSqlDuplicata(SqlDuplicata tipo)
{
    const char* const notas = " WHERE ns.sequencial_nota_saida IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 8)";
    QStringList s;
    switch (tipo) {
    case SqlDuplicata::Padrao:
        // Q_Impressao_Duplicata: one bill per receivable title of kind 'CA', the city from the city table.
        s << "SELECT /*PRG#4492*/ t.numero_titulo, t.data_vencimento, t.valor, ns.nota_saida, ns.data_emissao,"
          << "       cl.razao_social, cl.cgc, cid.descricao cidade, cid.uf"
          << "  FROM kavro_mat.nota_saida ns"
          << "  JOIN kavro_fin.relacionamento_titulo_receber tn ON tn.sequencial_nota_saida = ns.sequencial_nota_saida"
          << "  JOIN kavro_fin.titulo_receber t ON t.sequencial_titulo_receber = tn.sequencial_titulo_receber"
          << "  JOIN kavro_fin.especie_cobranca ec ON ec.id_especie_cobranca = t.id_especie_cobranca AND ec.tipo = 'CA'"
          << "  JOIN kavro_fin.cliente cl ON cl.codigo_cliente = ns.codigo_cliente"
          << "  LEFT JOIN kavro_fin.cidade cid ON cid.id_cidade = cl.id_cidade" << notas;
        break;
    case SqlDuplicata::MetodoC:
        // Q_Impressao_Duplicata_MetodoC: the same with the customer's own city columns, any collection kind.
        s << "SELECT /*PRG#4492*/ t.numero_titulo, t.data_vencimento, t.valor, ns.nota_saida, ns.data_emissao,"
          << "       cl.razao_social, cl.cgc, cl.cidade, cl.uf"
          << "  FROM kavro_mat.nota_saida ns"
          << "  JOIN kavro_fin.relacionamento_titulo_receber tn ON tn.sequencial_nota_saida = ns.sequencial_nota_saida"
          << "  JOIN kavro_fin.titulo_receber t ON t.sequencial_titulo_receber = tn.sequencial_titulo_receber"
          << "  JOIN kavro_fin.cliente cl ON cl.codigo_cliente = ns.codigo_cliente" << notas;
        break;
    case SqlDuplicata::SemTitulo:
        // Q_DuplicataSemTitulo: one bill per instalment of the order's payment condition.
        s << "SELECT /*PRG#4492*/ ns.nota_saida numero_titulo, ns.data_emissao, cp.dias, ns.valor_total valor, ns.nota_saida,"
          << "       cl.razao_social, cl.cgc, cl.cidade, cl.uf"
          << "  FROM kavro_mat.nota_saida ns"
          << "  JOIN kavro_ven.pedido p ON p.sequencial_pedido = ns.sequencial_pedido"
          << "  JOIN kavro_ven.condicao_pagamento_parcela cp ON cp.codigo_condicao_pagamento = p.codigo_condicao_pagamento"
          << "  JOIN kavro_fin.cliente cl ON cl.codigo_cliente = ns.codigo_cliente" << notas;
        break;
    // The join to the titles sets the number of rows while the amount comes from the invoice:
    // invoice 500 with two titles gives two rows, both numbered 500-1 and both with the invoice's
    // total, each with its own title's due date.
    case SqlDuplicata::Marchant:
        // Q_Duplicata_Marchant: one bill per title, numbered after the invoice with "-1", for the invoice's total.
        s << "SELECT /*PRG#4492*/ ns.nota_saida || '-1' numero_titulo, t.data_vencimento, ns.valor_total valor, ns.nota_saida,"
          << "       ns.data_emissao, cl.razao_social, cl.cgc, cl.cidade, cl.uf"
          << "  FROM kavro_mat.nota_saida ns"
          << "  JOIN kavro_fin.relacionamento_titulo_receber tn ON tn.sequencial_nota_saida = ns.sequencial_nota_saida"
          << "  JOIN kavro_fin.titulo_receber t ON t.sequencial_titulo_receber = tn.sequencial_titulo_receber"
          << "  JOIN kavro_fin.cliente cl ON cl.codigo_cliente = ns.codigo_cliente" << notas;
        break;
    }
    return s.join(QLatin1Char('\n'));
}

// Counts the titles still open for the invoices under key 9 and answers true when there are none.
// With three titles of which one is open the answer is false and the slips go on. Invoices with no
// title at all also answer true, as nothing open is found for them.
bool titulosBaixados()
{
    db::Query q(kBaseDocumentos);
    q.sql() << "SELECT COUNT(1) QTDE FROM KAVRO_FIN.TITULO_RECEBER T"
            << "  JOIN KAVRO_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER"
            << " WHERE R.SEQUENCIAL_NOTA_SAIDA IN (SELECT CI.NUMERO FROM KAVRO.CLAUSULA_IN CI WHERE CI.CHAVE = 9)"
            << "   AND T.DATA_BAIXA IS NULL";
    q.open();
    return q.eof() || q.field(0).asInteger() == 0;
}

// --- The documents road

void DocumentosEdoc::visualiza(const std::optional<report::Document>& documento)
{
    // The false asks for the preview instead of the printer. A report without rows arrives here as
    // an empty optional and is passed over without a message, as is any document when no output
    // was given.
    if (documento && c_.saida)
        c_.saida(*documento, false);
}

// The configured layout decides between four ways: empty prints nothing, PADRAO uses the slip
// form's own duplicata, a listed name runs its routine, and any other name warns and raises. It
// expects documentosFinanceiros to have filled key 8, sqlImpressaoDuplicata and the global slip
// form already.
void DocumentosEdoc::imprimeDuplicata(double empresa)
{
    const QString layout = core::valorConfiguracao("IMPRIME_DUPLICATA").toString().trimmed().toUpper();
    if (layout.isEmpty())
        return;
    if (layout == QLatin1String("PADRAO")) {
        // The form is reached through the global pointer, which is only set while
        // documentosFinanceiros holds a form; calling this road without one would dereference
        // null.
        banking::boletos::IF_eDocImpressaoBoleto* boleto = banking::boletos::F_eDocImpressaoBoleto;
        db::Query& duplicata = boleto->Q_Duplicata();
        // Closing first makes the open run the query again, so the rows follow the keys as they
        // are now and not those of an earlier print.
        duplicata.close();
        duplicata.open();
        if (!duplicata.isEmpty())
            boleto->mostraDuplicata();
        duplicata.close();
        return;
    }
    if (layoutDuplicataComRotina(layout)) {
        RotinaDuplicata rotina = rotinaDuplicata(layout);
        if (!rotina) {
            ui::dialogs().error(QStringLiteral("Não foi possível executar a impressão da(s) duplicata(s)!"));
            return;
        }
        // The routine receives the text of the statement, not its rows, so key 8 must stay filled
        // until the routine has finished with it.
        rotina(sqlImpressaoDuplicata, empresa);
        return;
    }
    ui::dialogs().warning(QStringLiteral("Layout de Duplicata (") + layout
                          + QStringLiteral(") não homologado para o eDoc! Verifique os parametros de configuração do sistema."));
    // Unlike the missing routine above, this leaves documentosFinanceiros as well: no slip,
    // voucher or later preview follows, and the clean-up of the keys at its end is not reached.
    throw Abort();
}

// Runs the whole road for the current selection. Order carries the data: key 7 feeds the invoice
// query, its rows fill keys 8 and 9, and the duplicatas, slips and reports read those. Company,
// statement and return-note flag are taken once, from the newest invoice, and hold for the whole
// batch.
void DocumentosEdoc::documentosFinanceiros()
{
    // The keys are emptied before filling as well as at the end, since a run that raised leaves
    // its own numbers behind and they would otherwise join this selection.
    core::limpaClausulaIn(kChaveNFeDocumentos);
    db::Query* selecao = c_.selecionarNFe();
    double idAtual = 0;
    for (selecao->first(); !selecao->eof(); selecao->next()) {
        // Taken before the return-note test, so the voucher and the pallet voucher further down
        // are for the last selected document even when that one is left out of the duplicatas and
        // slips. An empty selection leaves it at 0.
        idAtual = numeroDocumentos(*selecao, "id_nota_fiscal");
        // With the parameter switch on, a return note whose company doesn't issue slips for
        // returns never reaches key 7, and so gets neither duplicata nor slip. With the switch
        // off, every selected note goes in.
        if (c_.devolucaoPeloParametro && textoDocumentos(*selecao, "origem") == QLatin1String("DE")
            && !AcompanhamentosEdocNativo::geraBoletoDevolucao(numeroDocumentos(*selecao, "codigo_empresa")))
            continue;
        core::insereClausulaIn(kChaveNFeDocumentos, idAtual);
    }
    db::Query financeiros(kBaseDocumentos);
    financeiros.sql() = sqlDocumentosFinanceiros();
    financeiros.open();
    const double empresa = numeroDocumentos(financeiros, "codigo_empresa");
    const SqlDuplicata tipo = escolheSqlDuplicata(core::ramoAtividadeEmpresa(empresa), numeroDocumentos(financeiros, "marchant"),
                                                  textoDocumentos(financeiros, "distribuir").trimmed(),
                                                  representantesMarchant(numeroDocumentos(financeiros, "sequencial_romaneio")));
    sqlImpressaoDuplicata = textoSqlDuplicata(tipo);

    core::limpaClausulaIn(kChaveDuplicataDocumentos);
    core::limpaClausulaIn(kChaveBoletoDocumentos);
    int duplicatas = 0;
    int boletos = 0;
    // Each invoice lands under exactly one of the two keys. Five invoices with two marked 'S'
    // leave duplicatas at 2 and boletos at 3, and a count of 0 later skips that kind of paper
    // altogether.
    for (financeiros.first(); !financeiros.eof(); financeiros.next()) {
        const double nota = numeroDocumentos(financeiros, "sequencial_nota_saida");
        if (textoDocumentos(financeiros, "duplicata") == QLatin1String("S")) {
            core::insereClausulaIn(kChaveDuplicataDocumentos, nota);
            ++duplicatas;
        } else {
            core::insereClausulaIn(kChaveBoletoDocumentos, nota);
            ++boletos;
        }
    }

    std::unique_ptr<banking::boletos::IF_eDocImpressaoBoleto> form = banking::boletos::criaImpressaoBoleto(c_.dono);
    // The form is needed even when the batch has only duplicatas, since the PADRAO layout prints
    // through it.
    if (!form)
        throw Error(QStringLiteral("A impressão de boletos não está disponível nesta instalação."));
    banking::boletos::F_eDocImpressaoBoleto = form.get();
    // Takes the form out of the global pointer when the function is left, also by an exception;
    // being declared after form, it is then destroyed first. The comparison leaves the pointer
    // alone if another form has been put there meanwhile.
    struct SoltaBoleto {
        banking::boletos::IF_eDocImpressaoBoleto* form;
        ~SoltaBoleto()
        {
            if (banking::boletos::F_eDocImpressaoBoleto == form)
                banking::boletos::F_eDocImpressaoBoleto = nullptr;
        }
    } solta{form.get()};
    if (c_.gerenciadorBoleto)
        form->gerenciador = c_.gerenciadorBoleto();
    form->Empresa = empresa;
    form->SetEnviaBoletoApenasSeNaoExistir(0);
    // The splitting loop left the cursor past the end. Going back to the first row makes the
    // newest invoice the one that decides whether the form treats the batch as a return note.
    financeiros.first();
    if (c_.devolucaoPeloParametro && !financeiros.eof() && textoDocumentos(financeiros, "origem") == QLatin1String("DE")
        && AcompanhamentosEdocNativo::geraBoletoDevolucao(empresa))
        form->NotaDevolucao = 1;

    if (duplicatas > 0)
        imprimeDuplicata(empresa);

    // The duplicatas are out by now, so this check, on a selection asked for afresh, stands only
    // in front of the slips and the reports that follow.
    verificaSelecaoAutorizada(*c_.selecionarNFe());

    if (boletos > 0) {
        // Closed titles are tested first, and then only the warning appears. Otherwise the
        // accounts have to pass the follow-ups' check; without a follow-ups object that check is
        // skipped and the slips are previewed.
        if (titulosBaixados())
            ui::dialogs().warning(QStringLiteral(
                "Os Títulos a Receber estão baixados! Para reimprimir os boletos precisa ser feito direto no programa de Títulos a Receber."));
        else if (!c_.acompanhamentos || c_.acompanhamentos->verificaContasBoletoHomologadas())
            form->GerenciarGeracaoBoleto(banking::boletos::opVisualizar, true, false);
    }

    // This preview is outside the guarded blocks, so a failure in it ends the road, while failures
    // of the two after the clean-up are swallowed.
    visualiza(documentoVoucher(idAtual));

    core::limpaClausulaIn(kChaveNFeDocumentos);
    core::limpaClausulaIn(kChaveDuplicataDocumentos);
    core::limpaClausulaIn(kChaveBoletoDocumentos);
    form.reset();

    // The two last previews never stop the road.
    try {
        visualiza(documentoCanhotosPendentes(empresa));
    } catch (const std::exception&) {
    }
    try {
        visualiza(documentoValePallet(idAtual));
    } catch (const std::exception&) {
    }
}

// --- Side reports

std::optional<report::Document> documentoVoucher(double id_nota_fiscal)
{
    // Only returns settled by credit (opcao_devolucao 'C') whose voucher has not been used count,
    // a null voucher_utilizado being taken as unused. The inner joins also demand both the
    // outbound and the inbound invoice. No row means no document, which visualiza passes over.
    db::Query q(kBaseDocumentos);
    q.sql() << "SELECT b.id_boletim_ocorrencia_dev, b.data, b.valor_devolucao, cl.razao_social nome_cliente, ne.nota_entrada numero_nota,"
            << "       ns.nota_saida, e.razao_social nome_empresa"
            << "  FROM kavro_ven.boletim_ocorrencia_dev b"
            << "  JOIN kavro_mat.nota_saida ns ON ns.sequencial_nota_saida = b.sequencial_nota_saida"
            << "  JOIN kavro_mat.nota_entrada ne ON ne.sequencial_nota_entrada = b.sequencial_nota_entrada"
            << "  LEFT JOIN kavro_fin.cliente cl ON cl.codigo_cliente = b.codigo_cliente"
            << "  LEFT JOIN kavro_fis.empresa e ON e.codigo_empresa = b.codigo_empresa"
            << " WHERE ns.id_nota_fiscal = :ID_NOTAFISCAL"
            << "   AND b.opcao_devolucao = 'C'"
            << "   AND COALESCE(ne.voucher_utilizado, 0) = 0"
            << " ORDER BY b.id_boletim_ocorrencia_dev";
    q.paramByName("ID_NOTAFISCAL").setAsFloat(id_nota_fiscal);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    report::Report r;
    r.title = QStringLiteral("Voucher");
    r.setDataSource(copiaConsultaRelatorio(q));
    const double largura = r.page.contentWidth();
    cabecalhoRelatorioEdoc(r.addBand(report::BandKind::PageHeader, 20), QStringLiteral("VOUCHER DE CRÉDITO - DEVOLUÇÃO"), largura);
    report::Band& d = r.addBand(report::BandKind::Detail, 30);
    campoRelatorioEdoc(d, 0, 0, 40, QStringLiteral("Boletim"), QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"));
    campoRelatorioEdoc(d, 40, 0, 40, QStringLiteral("Data"), QStringLiteral("DATA"), QStringLiteral("dd/mm/yyyy"));
    campoRelatorioEdoc(d, 80, 0, largura - 80, QStringLiteral("Cliente"), QStringLiteral("NOME_CLIENTE"));
    campoRelatorioEdoc(d, 0, 9, 40, QStringLiteral("Nota Devolução"), QStringLiteral("NUMERO_NOTA"));
    campoRelatorioEdoc(d, 40, 9, 40, QStringLiteral("Nota Fiscal"), QStringLiteral("NOTA_SAIDA"));
    campoRelatorioEdoc(d, 80, 9, 50, QStringLiteral("Valor do Crédito"), QStringLiteral("VALOR_DEVOLUCAO"), QStringLiteral("#,0.00;-#,0.00"));
    return r.layout();
}

// Needs the load lists under IN-list key 14, which nothing here fills. They only serve to find the
// customers: the report then lists every overdue invoice of those customers in the company,
// whatever load list it belongs to.
std::optional<report::Document> documentoCanhotosPendentes(double codigo_empresa)
{
    db::Query parametros(kBaseDocumentos);
    parametros.sql() << "SELECT COALESCE(p.imprime_canhoto_pendente_fat, 0) imprime, COALESCE(p.canhoto_pendente_dias, 0) dias"
                     << "  FROM kavro_ven.parametros p WHERE p.codigo_empresa = :empresa";
    parametros.paramByName("empresa").setAsFloat(codigo_empresa);
    parametros.open();
    // The columns are read by position, 0 for the switch and 1 for the days, so their order in the
    // SELECT must stay. A company without a parameter row, or with the switch at anything but 1,
    // gets no report.
    if (parametros.eof() || parametros.field(0).asInteger() != 1)
        return std::nullopt;
    db::Query q(kBaseDocumentos);
    q.sql() << "SELECT ns.nota_saida, ns.serie, ns.data_emissao, cl.razao_social nome_cliente, ns.valor_total"
            << "  FROM kavro_mat.nota_saida ns"
            << "  LEFT JOIN kavro_fin.cliente cl ON cl.codigo_cliente = ns.codigo_cliente"
            << " WHERE ns.codigo_cliente IN (SELECT x.codigo_cliente FROM kavro_mat.nota_saida x"
            << "                             WHERE x.sequencial_romaneio IN (SELECT ci.numero FROM kavro.clausula_in ci WHERE ci.chave = 14))"
            << "   AND ns.codigo_empresa = :empresa"
            << "   AND ns.data_retorno_canhoto IS NULL"
            << "   AND ns.data_emissao < :limite"
            << " ORDER BY cl.razao_social, ns.nota_saida";
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    // The limit is the server's date less the company's days, and the comparison is strict: on 20
    // March with 15 days the limit is 5 March, so an invoice of 4 March is listed and one of 5
    // March is not. With 0 days everything issued before today counts.
    q.paramByName("limite").setValue(core::dataServidor().date().addDays(-parametros.field(1).asInteger()));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    report::Report r;
    r.title = QStringLiteral("Canhotos Pendentes");
    r.setDataSource(copiaConsultaRelatorio(q));
    const double largura = r.page.contentWidth();
    report::Band& cab = r.addBand(report::BandKind::PageHeader, 26);
    cabecalhoRelatorioEdoc(cab, QStringLiteral("RELAÇÃO DE NOTAS COM CANHOTO PENDENTE"), largura);
    const QFont negrito = fonteRelatorioEdoc(8, true);
    cab.addText(QRectF(0, 20, 25, 5), QStringLiteral("Nota")).setFont(negrito);
    cab.addText(QRectF(25, 20, 15, 5), QStringLiteral("Série")).setFont(negrito);
    cab.addText(QRectF(40, 20, 25, 5), QStringLiteral("Emissão")).setFont(negrito);
    cab.addText(QRectF(65, 20, 90, 5), QStringLiteral("Cliente")).setFont(negrito);
    cab.addText(QRectF(155, 20, largura - 155, 5), QStringLiteral("Valor")).setFont(negrito).setAlignment(Qt::AlignRight);
    report::Band& d = r.addBand(report::BandKind::Detail, 5);
    // These rectangles repeat the horizontal positions of the headings above, so a column has to
    // be moved or widened in both places. The last one takes whatever width is left after 155.
    d.addField(QRectF(0, 0, 25, 5), QStringLiteral("NOTA_SAIDA"));
    d.addField(QRectF(25, 0, 15, 5), QStringLiteral("SERIE"));
    d.addField(QRectF(40, 0, 25, 5), QStringLiteral("DATA_EMISSAO"), QStringLiteral("dd/mm/yyyy"));
    d.addField(QRectF(65, 0, 90, 5), QStringLiteral("NOME_CLIENTE"));
    d.addField(QRectF(155, 0, largura - 155, 5), QStringLiteral("VALOR_TOTAL"), QStringLiteral("#,0.00;-#,0.00")).setAlignment(Qt::AlignRight);
    return r.layout();
}

std::optional<report::Document> documentoValePallet(double id_nota_fiscal)
{
    db::Query q(kBaseDocumentos);
    q.sql() << "SELECT v.id_vale_pallet, v.quantidade_pallet, v.tipo_pallet, n.numero_documento, n.serie, n.data_emissao, n.nome_dest,"
            << "       e.razao_social nome_empresa"
            << "  FROM kavro_ven.vale_pallet v"
            << "  JOIN kavro_nfe.nota_fiscal n ON n.id_nota_fiscal = v.id_nota_fiscal"
            << "  LEFT JOIN kavro_fis.empresa e ON e.codigo_empresa = n.codigo_empresa"
            << " WHERE v.id_nota_fiscal = :p_id_nota_fiscal"
            << " ORDER BY v.id_vale_pallet";
    q.paramByName("p_id_nota_fiscal").setAsFloat(id_nota_fiscal);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    report::Report r;
    r.title = QStringLiteral("Vale Pallet");
    r.setDataSource(copiaConsultaRelatorio(q, 4));
    const double largura = r.page.contentWidth();
    // Four copies a voucher, each its own block with the logo.
    report::Band& d = r.addBand(report::BandKind::Detail, 62);
    cabecalhoRelatorioEdoc(d, QStringLiteral("VALE PALLET"), largura);
    campoRelatorioEdoc(d, 0, 20, 110, QStringLiteral("Emitente"), QStringLiteral("NOME_EMPRESA"));
    // VIA is not a column of the query; it has to come from the copied rows, which are asked for
    // with four copies.
    campoRelatorioEdoc(d, 110, 20, largura - 110, QStringLiteral("Via"), QStringLiteral("VIA"));
    campoRelatorioEdoc(d, 0, 29, 110, QStringLiteral("Destinatário"), QStringLiteral("NOME_DEST"));
    campoRelatorioEdoc(d, 110, 29, 30, QStringLiteral("Nota Fiscal"), QStringLiteral("NUMERO_DOCUMENTO"));
    campoRelatorioEdoc(d, 140, 29, largura - 140, QStringLiteral("Emissão"), QStringLiteral("DATA_EMISSAO"), QStringLiteral("dd/mm/yyyy"));
    campoRelatorioEdoc(d, 0, 38, 40, QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE_PALLET"));
    campoRelatorioEdoc(d, 40, 38, largura - 40, QStringLiteral("Tipo de Pallet"), QStringLiteral("TIPO_PALLET"));
    d.addLine(QPointF(20, 55), QPointF(largura - 20, 55), 0.2);
    d.addText(QRectF(20, 56, largura - 40, 4), QStringLiteral("Assinatura")).setAlignment(Qt::AlignCenter);
    return r.layout();
}

void visualizaValePallet(db::Query& selecao, const std::function<void(report::Document, bool)>& saida)
{
    try {
        // A selection that has been walked through stands past its end, where there is no current
        // row to read; stepping back to the last one gives the voucher of the last document. An
        // empty selection is left alone and reads as id 0.
        if (selecao.eof() && !selecao.isEmpty())
            selecao.last();
        if (std::optional<report::Document> vale = documentoValePallet(numeroDocumentos(selecao, "id_nota_fiscal")); vale && saida)
            saida(std::move(*vale), false);
    } catch (const std::exception&) {
    }
}

// --- Undo invoicing

LinhaDesfazerFaturamento linhaDesfazerFaturamento(const db::Query& romaneio)
{
    LinhaDesfazerFaturamento l;
    l.sequencial_romaneio = numeroDocumentos(romaneio, "Sequencial_romaneio");
    l.sequencial_pedido = numeroDocumentos(romaneio, "sequencial_pedido");
    l.sequencial_nota_saida = numeroDocumentos(romaneio, "SEQUENCIAL_NOTA_SAIDA");
    l.reentrega = textoDocumentos(romaneio, "REENTREGA");
    l.exigir_chave_adiquirente_roman = int(numeroDocumentos(romaneio, "exigir_chave_adiquirente_roman"));
    // Without the column the date stays an invalid QVariant, which counts as null, so the row is
    // treated as having no closed remittance.
    if (const db::Field* f = romaneio.findField(QStringLiteral("data_fechamento_remessa")))
        l.data_fechamento_remessa = f->value();
    l.nota_remessa_referenciada = numeroDocumentos(romaneio, "nota_remessa_referenciada");
    return l;
}

// The query is handed back open and the caller owns it. It is never null; an invoice without
// control rows shows as an empty result.
std::unique_ptr<db::Query> verificaControleIcmsSt(double sequencial_nota_saida)
{
    auto q = std::make_unique<db::Query>(kBaseDocumentos);
    q->sql() << "SELECT c.id_controle_icmsst_retido, c.sequencial_nota_saida FROM KAVRO_VEN.CONTROLE_ICMSST_RETIDO c"
             << " WHERE c.SEQUENCIAL_NOTA_SAIDA = :P_NOTA_SAIDA";
    q->paramByName("P_NOTA_SAIDA").setAsFloat(sequencial_nota_saida);
    q->open();
    return q;
}

void confirmaDesfazerFaturamento(int qtdeReentrega, int reentregasSelecionadas)
{
    if (!ui::dialogs().ask(QStringLiteral("Deseja desfazer o faturamento da(s) nota(s) selecionada(s)?")))
        throw Abort();
    // The second question comes only when the load list has redeliveries and not all of them were
    // selected: 3 with 2 selected asks, 3 with 3 or none at all does not. A "no" to either
    // question raises Abort before anything is changed.
    if (qtdeReentrega > 0 && qtdeReentrega != reentregasSelecionadas
        && !ui::dialogs().ask(QStringLiteral("Atenção! Este Romaneio possui pedidos de Reentrega que não foram selecionados. Deseja continuar?")))
        throw Abort();
}

// Undoes one row in a fixed order: the closed-remittance guard, the reading of the ICMS-ST control
// rows, the package call, then the release and removal of those rows. An exception at any of these
// steps leaves before the commit.
void desfazerFaturamentoLinha(const LinhaDesfazerFaturamento& linha,
                              const std::function<void(const QString& id, const QString& operacao)>& postaReclassificacao,
                              bool verificaRemessaFechada)
{
    const db::Database banco = db::Database::named(kBaseDocumentos);
    db::Transaction unidade(banco);
    const QVariant fechamento = linha.data_fechamento_remessa;
    // The row is refused only when all of these hold together: the caller asked for the check, the
    // load list demands the buyer's key, the closing date is filled and a remittance note is
    // referenced. A null or blank date counts as still open.
    if (verificaRemessaFechada && linha.exigir_chave_adiquirente_roman == 1 && !fechamento.isNull() && !fechamento.toString().trimmed().isEmpty()
        && linha.nota_remessa_referenciada > 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Este Romaneio possui Remessa por Conta e Ordem fechada.") + QLatin1Char('\r')
                              + QStringLiteral("É necessário \"desfazer o fechamento\" da Remessa por Conta e Ordem desse romaneio para "
                                               "cancelar o faturamento."));
        throw Abort();
    }
    // The control rows of this row's own invoice, read before the package removes it.
    const std::unique_ptr<db::Query> controle = verificaControleIcmsSt(linha.sequencial_nota_saida);
    db::Query pacote(kBaseDocumentos);
    pacote.sql() << "BEGIN " << " KAVRO_VEN.PKG_NOTA_SAIDA.DESFAZER_FATURAMENTO(:seq_romaneio, :sequencial_pedido); " << "END;";
    pacote.paramByName("seq_romaneio").setAsFloat(linha.sequencial_romaneio);
    pacote.paramByName("sequencial_pedido").setAsFloat(linha.sequencial_pedido);
    pacote.execSql();
    // The text must be exactly "Não", accent included. Redelivery rows keep their control rows,
    // and an empty REENTREGA is treated like a redelivery here.
    if (linha.reentrega == QStringLiteral("Não") && !controle->isEmpty()) {
        // The number is held as a double, and QString::number on a double keeps six significant
        // digits: 1234567 would become "1.23457e+06". Going through qint64 gives the plain digits.
        const QString nota = QString::number(qint64(linha.sequencial_nota_saida));
        for (controle->first(); !controle->eof(); controle->next())
            liberarIcmsStRetido(nota);
        excluirControleICMSSTRetido(linha.sequencial_nota_saida);
    }
    // The outside service hears of the undo only once the database has done it.
    if (postaReclassificacao)
        postaReclassificacao(QString::number(qint64(linha.sequencial_romaneio)), QStringLiteral("D"));
    unidade.commit();
}

} // namespace kavro::edoc
