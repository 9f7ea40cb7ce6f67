/*
 * Keeps the stored invoice layouts and supplies the data a layout is designed over. The first
 * functions serve the editing of the layout records: their SQL, their key and the check before
 * saving, which makes descriptions uniform and unique because leDefinicaoLayout finds a layout by
 * its description. That function also hands back the means of writing the definition.
 * DadosLayoutNotaFiscal owns the invoice, item and receipt queries; abreCampos belongs before
 * fontes, which looks for the linking key among the fields of the queries.
 */
#include "printing/LayoutNotaFiscal.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/FormFactory.h"
#include "framework/report/QueryReportSource.h"
#include "printing/ConsultasImpressaoNotaFiscal.h"
#include "printing/IImpressaoDocumentos.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DialogService.h"

namespace kavro::printing {

const QString kDescricaoObrigatoria = QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!");
const QString kDesignerIndisponivel = QStringLiteral("Designer de relatórios ainda não disponível.");

namespace {

// The supplier is an inner join, so a receipt without one gives no row; the parameters and the
// currency are left joins, and their absence only leaves LAYOUT_COMPROVANTE or SIMBOLO_MOEDA null.
const QString kComprovanteRetencao = QStringLiteral(
    "SELECT CR.ID_COMPROVANTE_RETENCAO_IVA, CR.ID_RELACIONAMENTO_RETENCAO_IVA, CR.NUMERO_COMPROVANTE, CR.DATA_PAGAMENTO,\n"
    "       F.RAZAO_SOCIAL NOME_FORNECEDOR, F.CGC CNPJ_FORNECEDOR, CR.TITULOS, CR.VALOR_TITULOS,\n"
    "       CR.VALOR_GRAVADO_5, CR.VALOR_GRAVADO_10, CR.VALOR_RETENCAO_5, CR.VALOR_RETENCAO_10, CR.VALOR_TOTAL_RETIDO,\n"
    "       PR.LAYOUT_COMPROVANTE, I.SIGLA SIMBOLO_MOEDA\n"
    "  FROM KAVRO_FIS.COMPROVANTE_RETENCAO_IVA CR\n"
    "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = CR.CODIGO_FORNECEDOR\n"
    "  LEFT JOIN KAVRO_FIS.PARAMETRO_RETENCAO_IVA PR ON PR.CODIGO_EMPRESA = CR.CODIGO_EMPRESA\n"
    "  LEFT JOIN KAVRO_FIN.INDICE I ON I.CODIGO_INDICE = CR.CODIGO_INDICE\n"
    " WHERE CR.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA");

// The manager's query into ours: its text, and by position each parameter's name and type.
void copiaConsulta(db::Query& destino, const ConsultaImpressao& origem)
{
    destino.sql() = QStringList{origem.sql};
    // The text goes in first because the parameters belong to it. The loop ends at the shorter
    // count: with three parameters in the text and two in the source, the third keeps its type.
    for (int i = 0; i < destino.paramCount() && i < int(origem.parametros.size()); ++i)
        destino.param(i).setDataType(origem.parametros[size_t(i)].second);
}

} // namespace

QStringList sqlLayouts()
{
    return {QStringLiteral("SELECT *"), QStringLiteral("  FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL"),
            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral(" ORDER BY ID_LAYOUT_NOTA_FISCAL")};
}

// None of these statements touches the LAYOUT column: a new record starts without a definition,
// and changing a description leaves the stored one alone. The OLD_ parameter finds the row by the
// key it had when read.
void preencheUpdateLayout(db::UpdateSQL& upd)
{
    upd.insertSQL() = QStringList{QStringLiteral("INSERT INTO KAVRO_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO)"),
                                  QStringLiteral("VALUES (:ID_LAYOUT_NOTA_FISCAL, :DESCRICAO)")};
    upd.modifySQL() = QStringList{QStringLiteral("UPDATE KAVRO_FIS.LAYOUT_NOTA_FISCAL SET DESCRICAO = :DESCRICAO"),
                                  QStringLiteral(" WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL")};
    upd.deleteSQL() = QStringList{QStringLiteral("DELETE FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL"),
                                  QStringLiteral(" WHERE ID_LAYOUT_NOTA_FISCAL = :OLD_ID_LAYOUT_NOTA_FISCAL")};
}

// The key is taken when the record is created, so antesGravarLayout already has it to leave the
// record out of its search for duplicates.
void novoLayout(db::Query& q)
{
    q.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("KAVRO_FIS.SQ_LAYOUT_NOTA_FISCAL")));
}

// Brings the description to its stored form, "  nota a " becoming "NOTA A", then refuses it when
// empty or already used. Both refusals show their message and throw Abort, which stops the save.
void antesGravarLayout(db::Query& q)
{
    db::Field& descricao = q.fieldByName(QStringLiteral("DESCRICAO"));
    const QString texto = descricao.asString().trimmed().toUpper();
    if (texto.isEmpty()) {
        ui::dialogs().error(kDescricaoObrigatoria);
        throw Abort();
    }
    // Written back only when it differs, so a description already in form is not assigned again.
    if (descricao.asString() != texto)
        descricao.setAsString(texto);
    // the template is found by its description: two layouts may not share one
    db::Query outro(q.database());
    // The record's own id is excluded; otherwise saving an existing layout again would find itself
    // as the duplicate.
    outro.sql() << QStringLiteral("SELECT ID_LAYOUT_NOTA_FISCAL FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL")
                << QStringLiteral(" WHERE DESCRICAO = :DESCRICAO AND ID_LAYOUT_NOTA_FISCAL <> :ID_LAYOUT_NOTA_FISCAL");
    outro.paramByName(QStringLiteral("DESCRICAO")).setAsString(texto);
    outro.paramByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).setAsFloat(q.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asFloat());
    outro.open();
    if (!outro.isEmpty()) {
        // The description is filled in last, so a "%1" typed in it stays as text.
        ui::dialogs().error(QStringLiteral("Já existe o layout %1 com a descrição \"%2\". O layout é encontrado pela descrição, "
                                           "que não pode se repetir. Por favor, verifique!")
                                .arg(outro.field(0).asLargeInt())
                                .arg(texto));
        throw Abort();
    }
}

// No value means that there is no such layout, while a layout without a definition comes back with
// empty content. The description is compared as given, so it must be in the trimmed upper-case
// form that antesGravarLayout stores.
std::optional<DefinicaoArmazenada> leDefinicaoLayout(const QString& descricao)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT * FROM KAVRO_FIS.LAYOUT_NOTA_FISCAL L WHERE L.DESCRICAO = :NOME");
    q.paramByName(QStringLiteral("NOME")).setAsString(descricao);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    const double id = q.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asFloat();
    DefinicaoArmazenada d;
    d.nome = descricao;
    d.conteudo = q.fieldByName(QStringLiteral("LAYOUT")).asString();
    // Holds a copy of the id and opens the database by name, since it may run long after q is
    // gone. Going by id, it still reaches the layout if its description has changed meanwhile.
    d.grava = [id](const QString& conteudo) {
        const db::Database banco = db::Database::named(QStringLiteral("Data_Base"));
        db::Transaction unidade(banco);
        db::Query upd(banco);
        upd.sql() << QStringLiteral("UPDATE KAVRO_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = :LAYOUT")
                  << QStringLiteral(" WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL");
        upd.paramByName(QStringLiteral("LAYOUT")).setAsString(conteudo);
        upd.paramByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).setAsFloat(id);
        // A layout deleted in the meantime updates no row; the exception then leaves before the
        // commit.
        if (upd.execSql() != 1)
            throw Error(QStringLiteral("O layout %1 não existe mais; o modelo não foi gravado.").arg(qlonglong(id)));
        unidade.commit();
    };
    return d;
}

DadosLayoutNotaFiscal::DadosLayoutNotaFiscal(QObject* dono)
{
    // the manager's queries (a separate instance of it, released once they are copied), else ours
    Q_NotaFiscal = new db::Query(QStringLiteral("Data_Base"), dono);
    Q_NotaFiscal->setObjectName(QStringLiteral("Q_NotaFiscal"));
    copiaConsulta(*Q_NotaFiscal, consultaNotaFiscalAtual());
    Q_ItemNota = new db::Query(QStringLiteral("Data_Base"), dono);
    Q_ItemNota->setObjectName(QStringLiteral("Q_ItemNota"));
    copiaConsulta(*Q_ItemNota, consultaItemNotaAtual());
    DS_NotaFiscal = new db::DataSource(Q_NotaFiscal, dono);
    DS_NotaFiscal->setObjectName(QStringLiteral("DS_NotaFiscal"));
    DS_ItemNota = new db::DataSource(Q_ItemNota, dono);
    DS_ItemNota->setObjectName(QStringLiteral("DS_ItemNota"));
    // The handler keeps the pointer to the items query, not the object that owns it.
    db::Query* itens = Q_ItemNota;
    // Makes the items follow the invoice: each move to another invoice closes them, copies the
    // invoice's fields into the parameters of the same name and opens them again. A parameter with
    // no such field keeps its value.
    Q_NotaFiscal->afterScroll = [itens](db::Query& nota) {
        itens->close();
        for (int i = 0; i < itens->paramCount(); ++i)
            if (const db::Field* f = nota.findField(itens->param(i).name()))
                itens->param(i).setValue(f->value());
        itens->open();
    };
    Q_Imprime_Comprovante_Retencao = new db::Query(QStringLiteral("Data_Base"), dono);
    Q_Imprime_Comprovante_Retencao->setObjectName(QStringLiteral("Q_Imprime_Comprovante_Retencao"));
    Q_Imprime_Comprovante_Retencao->sql() << kComprovanteRetencao;
    Q_Imprime_Comprovante_Retencao->paramByName(QStringLiteral("ID_RELACIONAMENTO_RETENCAO_IVA")).setDataType(db::FieldType::Float);
    DS_Imprime_Comprovante_Retencao = new db::DataSource(Q_Imprime_Comprovante_Retencao, dono);
    DS_Imprime_Comprovante_Retencao->setObjectName(QStringLiteral("DS_Imprime_Comprovante_Retencao"));
}

DadosLayoutNotaFiscal::~DadosLayoutNotaFiscal()
{
    // Unhooked first, so that nothing the invoice query does while being destroyed can reach the
    // items. The data sources go next, before the queries they refer to.
    if (Q_NotaFiscal)
        Q_NotaFiscal->afterScroll = nullptr;
    delete DS_NotaFiscal;
    delete DS_ItemNota;
    delete DS_Imprime_Comprovante_Retencao;
    delete Q_NotaFiscal;
    delete Q_ItemNota;
    delete Q_Imprime_Comprovante_Retencao;
}

// Opening the invoice can already open the items through afterScroll, which is why each query is
// tested first and the invoice comes first.
void DadosLayoutNotaFiscal::abreCampos()
{
    for (db::Query* q : {Q_NotaFiscal, Q_ItemNota, Q_Imprime_Comprovante_Retencao})
        if (!q->active())
            q->open();
}

// The sources are built on pointers to this object's queries, so the result must not be used after
// the object is destroyed.
report::NamedSources DadosLayoutNotaFiscal::fontes() const
{
    report::NamedSources f;
    f.add(QStringLiteral("RBpp_NotaFiscal"), std::make_shared<framework::QueryReportSource>(Q_NotaFiscal));
    f.add(QStringLiteral("RBpp_ItemNota"), std::make_shared<framework::QueryReportSource>(Q_ItemNota));
    // the items read with their invoice's fields, as the print gives them (ImpressaoLayoutNota.h)
    if (Q_ItemNota->paramCount() > 0) {
        // The first parameter of the items query names the key on both sides. If either query
        // lacks that field, the items are still offered, but without the link to their invoice.
        const QString chave = Q_ItemNota->param(0).name();
        if (Q_NotaFiscal->findField(chave) && Q_ItemNota->findField(chave))
            f.link(QStringLiteral("RBpp_ItemNota"), QStringLiteral("RBpp_NotaFiscal"), chave, chave);
    }
    // The receipt has no link: it is selected by its own parameter, apart from the invoice.
    f.add(QStringLiteral("RBpp_Imprime_Comprovante_Retencao"),
          std::make_shared<framework::QueryReportSource>(Q_Imprime_Comprovante_Retencao));
    return f;
}

} // namespace kavro::printing
