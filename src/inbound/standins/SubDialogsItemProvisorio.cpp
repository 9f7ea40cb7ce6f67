// The item editor's stand-in: a small form with the item's main fields and, beside them, every control
// the invoice editor reaches (the rest of the real editor comes with its subsystem).
#include "inbound/standins/SubDialogsProvisorios.h"

#include "framework/DialogoEdicaoSimples.h"
#include "framework/dbcontrols/DBCheckBox.h"
#include "framework/dbcontrols/DBComboBox.h"
#include "framework/dbcontrols/DBText.h"
#include "platform/db/MemDataset.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kavro::inbound {
namespace {

using framework::CampoSimples;
using Tipo = CampoSimples::Tipo;

// Queries and blocks made locally below open on this connection, which is looked up by name;
// categoria_ is built with the same name.
db::Database baseDados() { return db::Database::named(QStringLiteral("Data_Base")); }

// Reads a number from the invoice held in the shared editor context. With no invoice dataset, or
// no such field in it, the answer is 0, so a caller cannot tell a missing value from a real zero
// and has to guard its divisions.
double valorNota(const char* campo)
{
    db::Query* n = contextoEditorNota().Q_Nota_Entrada;
    const db::Field* f = n ? n->findField(QString::fromLatin1(campo)) : nullptr;
    return f ? f->asFloat() : 0;
}

// The same zero fallback as valorNota, but for the dataset passed in, here the item's row.
double valor(db::Query& q, const char* campo)
{
    const db::Field* f = q.findField(QString::fromLatin1(campo));
    return f ? f->asFloat() : 0;
}

// A block of the system's SQL with its numbers bound by name.
void executaBloco(std::initializer_list<const char*> linhas, std::initializer_list<std::pair<const char*, double>> valores)
{
    // Each call builds its own query, so no text or parameter is left over from an earlier block.
    db::Query q(baseDados());
    for (const char* l : linhas)
        q.sql() << QString::fromUtf8(l);
    // Parameters are found by name in the SQL text, so the whole text must be in place first and
    // each name given must occur in it. Values go in as floats: this helper cannot bind a null or
    // a text.
    for (const auto& [nome, v] : valores)
        q.paramByName(QString::fromLatin1(nome)).setAsFloat(v);
    q.execSql();
}

// Gives an in-memory dataset its columns. Text columns get a size of 150 and the other types 0, as
// a length has a meaning for text alone. The constructor calls it on each dataset before opening
// it.
void defineCampos(db::MemDataset& m, std::initializer_list<std::pair<const char*, db::FieldType>> campos)
{
    for (const auto& [nome, tipo] : campos)
        m.addField(QString::fromLatin1(nome), tipo, tipo == db::FieldType::String ? 150 : 0);
}

// Each row gives the control's name, the item field it edits, the caption and the kind of value.
// The names count: DBEdit18, for one, edits the CFOP that DBEdit18Exit looks up. The list is built
// on the first call and returned by reference, so it outlives each form that uses it.
const std::vector<CampoSimples>& camposPrincipais()
{
    static const std::vector<CampoSimples> c = {
        {QStringLiteral("DBEdit1"), QStringLiteral("CODIGO_MATERIAL"), QStringLiteral("Material"), Tipo::Numero},
        {QStringLiteral("DBEdit11"), QStringLiteral("CODIGO_ALMOXARIFADO"), QStringLiteral("Almoxarifado"), Tipo::Numero},
        {QStringLiteral("DBEdit18"), QStringLiteral("CODIGO_NATUREZA_OPERACAO"), QStringLiteral("CFOP"), Tipo::Numero},
        {QStringLiteral("DBEdit13"), QStringLiteral("QUANTIDADE"), QStringLiteral("Quantidade"), Tipo::Numero},
        {QStringLiteral("DBEdit2"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("Valor Total"), Tipo::Numero},
        {QStringLiteral("DBEdit12"), QStringLiteral("PERCENTUAL_DESCONTO_ITEM"), QStringLiteral("% Desconto"), Tipo::Numero},
        {QStringLiteral("DBEdit17"), QStringLiteral("VALOR_DESCONTO_ITEM"), QStringLiteral("Desconto"), Tipo::Numero},
        {QStringLiteral("DBEdit4"), QStringLiteral("ICMS"), QStringLiteral("Alíquota ICMS"), Tipo::Numero},
        {QStringLiteral("DBEdit44"), QStringLiteral("VALOR_ICMS_NFE"), QStringLiteral("Valor ICMS"), Tipo::Numero},
        {QStringLiteral("DBEdit5"), QStringLiteral("IPI"), QStringLiteral("Alíquota IPI"), Tipo::Numero},
        {QStringLiteral("DBEdit48"), QStringLiteral("VALOR_IPI_NFE"), QStringLiteral("Valor IPI"), Tipo::Numero},
        {QStringLiteral("DBEdit53"), QStringLiteral("ALIQUOTA_PERCENTUAL_PIS"), QStringLiteral("Alíquota PIS"), Tipo::Numero},
        {QStringLiteral("DBEdit56"), QStringLiteral("VALOR_PIS_NFE"), QStringLiteral("Valor PIS"), Tipo::Numero},
        {QStringLiteral("DBEdit54"), QStringLiteral("ALIQUOTA_PERCENTUAL_COFINS"), QStringLiteral("Alíquota COFINS"), Tipo::Numero},
        {QStringLiteral("DBEdit57"), QStringLiteral("VALOR_COFINS_NFE"), QStringLiteral("Valor COFINS"), Tipo::Numero},
    };
    return c;
}

// Works on one item row, reached through MainTable, which the caller supplies; methods that need
// the row return early while it is null. The invoice's own figures come from the shared editor
// context instead. Of the datasets it lends out, categoria_ reads the database, while the other
// four are in memory and start with columns but no rows.
class ItemProvisorio : public framework::DialogoEdicaoSimples<framework::TF_DetailGrid2, INota_Entrada_Detalhe_Item_Novo> {
public:
    explicit ItemProvisorio(QWidget* parent)
        : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Item Entrada"), camposPrincipais(), parent),
          categoria_(QStringLiteral("Data_Base"))
    {
        // Only the text is set here. The query stays closed and its parameter unbound until a user
        // of Q_Categoria() binds the category and opens it.
        categoria_.sql() << "SELECT * FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA"
                         << " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA";
        defineCampos(bem_, {{"ID_BEM", db::FieldType::Float}, {"DESCRICAO", db::FieldType::String}});
        defineCampos(totalLote_, {{"QUANTIDADE", db::FieldType::Float}});
        defineCampos(objetoCusto_, {{"codigo_material", db::FieldType::Float},
                                    {"codigo_almoxarifado", db::FieldType::Float},
                                    {"SEQUENCIAL_NOTA_ENTRADA", db::FieldType::Float}});
        defineCampos(seriePlaca_, {{"SEQUENCIAL_ITEM_ENTRADA", db::FieldType::Float}, {"NUMERO_SERIE", db::FieldType::String}});
        // Opened once the columns are defined, so a caller finds an open, empty dataset rather
        // than a closed one.
        for (db::MemDataset* m : {&bem_, &totalLote_, &objetoCusto_, &seriePlaca_})
            m->open();
        // Comes last because it uses the base form's field layout and data source, and looks for
        // controls that already exist.
        criaComplementos();
    }

    db::Query* getMainTable() override { return TF_DetailGrid2::MainTable; }
    // The table and the data source must change together. Setting MainTable alone would leave the
    // bound controls showing the former dataset while the methods below read and write the new
    // one.
    void setMainTable(db::Query* tabela) override
    {
        TF_DetailGrid2::MainTable = tabela;
        fonte().setDataSet(tabela);
    }
    db::Query& Q_Categoria() override { return categoria_; }
    db::Query& Q_Bem() override { return bem_; }
    db::Query& Q_TotalLote() override { return totalLote_; }
    db::Query& Q_Objeto_Custo_Empenho() override { return objetoCusto_; }
    db::Query& Q_SeriePlaca() override { return seriePlaca_; }

    // Looks up the CFOP of the row and copies its nature and credit data into the item. A CFOP
    // that lacks a credit base or a credit type gets a warning and leaves the row as it was, with
    // any values copied earlier.
    void DBEdit18Exit(QObject*) override
    {
        db::Query* item = TF_DetailGrid2::MainTable;
        if (!item)
            return;
        const double cfop = valor(*item, "CODIGO_NATUREZA_OPERACAO");
        db::Query q(baseDados());
        // The LEFT JOINs keep a registered CFOP in the result even without credit data, with nulls
        // in those columns. When it has several, the order decides, since only the first row is
        // read: bases 1 and 2 with types 5 and 6 give four rows, and base 1 with type 5 is taken.
        q.sql() << "SELECT N.NOME, N.TIPO_NATUREZA, B.CODIGO_BASE_CREDITO, T.CODIGO_TIPO_CREDITO"
                << "  FROM KAVRO_MAT.NATUREZA_OPERACAO N"
                << "  LEFT JOIN KAVRO_FIS.BASE_CREDITO_CFOP B ON B.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO"
                << "  LEFT JOIN KAVRO_FIS.TIPO_CREDITO_CFOP T ON T.CODIGO_NATUREZA_OPERACAO = N.CODIGO_NATUREZA_OPERACAO"
                << " WHERE N.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO"
                << " ORDER BY B.CODIGO_BASE_CREDITO, T.CODIGO_TIPO_CREDITO";
        q.paramByName("CODIGO_NATUREZA_OPERACAO").setAsFloat(cfop);
        q.open();
        // The eof test must come first, so that the fields are read only when there is a row. An
        // unknown CFOP and one without credit data end in the same warning.
        if (q.eof() || q.fieldByName("CODIGO_BASE_CREDITO").isNull() || q.fieldByName("CODIGO_TIPO_CREDITO").isNull()) {
            // Fifteen significant digits keep a longer code out of exponent form: 1234567 prints
            // whole, where the default six digits would give 1.23457e+06.
            ui::dialogs().warning(QStringLiteral("É necessário parametrizar a Base de Crédito e o Tipo de Crédito no cadastro de Natureza de "
                                                 "Operação, para o CFOP ")
                                  + QString::number(cfop, 'g', 15) + QStringLiteral("! Por favor, verifique!"));
            return;
        }
        // Fields are written only in edit mode; an edit already under way is carried on, not
        // started again.
        if (!item->editing())
            item->edit();
        // Destination first, source second. The names differ only in the last pair, where the
        // nature's NOME becomes the item's NOME_NATUREZA_OPERACAO.
        const std::pair<const char*, const char*> copias[] = {{"CODIGO_BASE_CREDITO", "CODIGO_BASE_CREDITO"},
                                                              {"CODIGO_TIPO_CREDITO", "CODIGO_TIPO_CREDITO"},
                                                              {"TIPO_NATUREZA", "TIPO_NATUREZA"},
                                                              {"NOME_NATUREZA_OPERACAO", "NOME"}};
        // A destination the item's dataset does not have is skipped. The sources need no such
        // test, as the SELECT above names all four.
        for (const auto& [destino, origem] : copias)
            if (db::Field* f = item->findField(QString::fromLatin1(destino)))
                f->setValue(q.fieldByName(QString::fromLatin1(origem)).value());
    }

    // The unit cost: the item's share of the invoice's products carries its part of the discounts,
    // accessory expenses and freight (the credited taxes are the real editor's).
    void Valor_Unitario(QObject*) override
    {
        db::Query* item = TF_DetailGrid2::MainTable;
        // The field is tested here because the write at the end uses fieldByName without checking.
        if (!item || !item->findField(QStringLiteral("VALOR_UNITARIO")))
            return;
        const double total = valor(*item, "VALOR_TOTAL");
        const double quantidade = valor(*item, "QUANTIDADE");
        const double produtos = valorNota("TOTAL_PRODUTOS");
        // With no product total there is nothing to share by, so the share is 0 and the cost stays
        // the item's own total.
        const double parte = produtos > 0 ? total / produtos : 0;
        // Example: an item of 200 in products of 1000 has a share of 0.2. With discounts of 50,
        // expenses of 30 and freight of 70, the cost is 200 - 10 + 20 = 210, and a quantity of 4
        // gives a unit cost of 52.5.
        const double custo = total - parte * valorNota("DESCONTOS") + parte * (valorNota("DESPESAS_ACESSORIAS") + valorNota("FRETE"));
        if (!item->editing())
            item->edit();
        // A quantity of zero or less stores 0 instead of dividing by it.
        item->fieldByName(QStringLiteral("VALOR_UNITARIO")).setValue(quantidade > 0 ? custo / quantidade : 0);
    }

    void verifica_situacao(const QString&, const QString&, const QString&, bool, bool, bool, bool, bool, bool, bool, bool, bool,
                           bool, bool) override
    {
        // With every switch off (as the invoice editor calls it) nothing is asked or recalculated.
    }

    // This form has no asset tab: no item of it generates CIAP instalments, so there are none to
    // check, whatever the asset operation. (Refusing here would stop every save of an item of an
    // asset-controlled category without a word.)
    bool validaSomaParcelaCIAPBem() override { return true; }
    // The item's fixed assets when the category controls them and makes new ones ("A" or "T"): the
    // package's assets renewed from the row, coded from CODIGO_BEM_INICIAL (the next free code when
    // another item's asset holds it, written back into the row).
    bool GerarBem() override
    {
        db::Query* item = TF_DetailGrid2::MainTable;
        // Both members tested here must be set before the call; this method only reads them.
        const bool operacaoNova = vOperacaoControlePatrimonial == QLatin1String("A") || vOperacaoControlePatrimonial == QLatin1String("T");
        // Having nothing to generate counts as success: each path through this method returns
        // true.
        if (!item || controle_patrimonial != 1 || !operacaoNova)
            return true;
        // A field missing from the dataset counts as blank, and so does one holding only spaces.
        const auto vazio = [item](const char* campo) {
            const db::Field* f = item->findField(QString::fromLatin1(campo));
            return !f || f->asString().trimmed().isEmpty();
        };
        // The item is left alone only when all four asset fields are blank and no CIAP is asked
        // for. A description by itself, or GERAR_CIAP_BEM equal to 1, is enough to go on.
        if (vazio("DESCRICAO_BEM") && vazio("ID_CATEGORIA_BEM") && vazio("ID_MARCA_BEM") && vazio("ID_MODELO_BEM")
            && valor(*item, "GERAR_CIAP_BEM") != 1)
            return true;
        // The row must already have its key: a missing one would read as 0, and the next two
        // blocks would be called with 0.
        const double chave = valor(*item, "SEQUENCIAL_ITEM_ENTRADA");
        executaBloco({"BEGIN", " KAVRO_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW);", "END;"},
                     {{"SEQUENCIAL_ITEM_ENTRADA", chave}, {"QUANTIDADE_NEW", valor(*item, "QUANTIDADE_UND")}});
        // Runs before the search for a taken code, so that the search sees the asset table as this
        // call leaves it, and before INCLUIR_BEM adds the new assets.
        executaBloco({"BEGIN", " KAVRO_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA);", "END;"},
                     {{"SEQUENCIAL_ITEM_ENTRADA", chave}});
        double codigo = valor(*item, "CODIGO_BEM_INICIAL");
        db::Query usado(baseDados());
        // NVL turns a missing item into -1, so an asset tied to no item also counts as held by
        // another. Without it the comparison with null would not be true, and such an asset's code
        // would look free.
        usado.sql() << "SELECT 1 FROM KAVRO_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :ITEM";
        usado.paramByName(QStringLiteral("CODIGO_BEM")).setAsFloat(codigo);
        usado.paramByName(QStringLiteral("ITEM")).setAsFloat(chave);
        usado.open();
        // Example: item 50 asks for code 120. If item 47 holds it and the highest code is 900, the
        // assets start at 901; if no other asset has 120, it is kept.
        if (!usado.isEmpty()) {
            db::Query maior(baseDados());
            maior.sql() << "SELECT NVL(MAX(CODIGO_BEM), 0) + 1 PROXIMO FROM KAVRO_FIS.BEM";
            maior.open();
            codigo = maior.field(0).asFloat();
        }
        db::Query inclui(baseDados());
        inclui.sql() << "BEGIN"
                     << " KAVRO_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(:SEQUENCIAL_NOTA_ENTRADA, :QUANTIDADE, :SEQUENCIAL_ITEM_ENTRADA,"
                        " :DESCRICAO_BEM, :COMPLEMENTO_BEM, :ID_CATEGORIA_BEM, :ID_MARCA_BEM, :ID_MODELO_BEM, :VALOR_TOTAL,"
                        " :VALOR_BASE_DEPRECIACAO_BEM, :VIDA_UTIL_BEM, :TAXA_DEPRECIACAO_BEM, :VALOR_DEPRECIACAO_ACUMULADA,"
                        " :CODIGO_OBJETO_CUSTO_BEM, :ID_LOCAL_BEM, :RESPONSAVEL_BEM, :ID_BEM, :OBSERVACAO_LOCAL_BEM,"
                        " :CODIGO_BEM_INICIAL, :VALOR_BASE_CIAP, :CREDITA_PIS, :ALIQUOTA_PIS, :CREDITA_COFINS, :ALIQUOTA_COFINS,"
                        " :ID_AGREGADO, :NUMERO_PARCELA_CIAP_BEM, :VALOR_ORIGINAL_CIAP_BEM);"
                     << "END;";
        // Parameter first, row field second. Three names differ: QUANTIDADE takes QUANTIDADE_UND,
        // VALOR_TOTAL takes the unit value VALOR_UNITARIO_ITEM, and VALOR_BASE_CIAP takes
        // VALOR_BASE_CIAP_BEM. CODIGO_BEM_INICIAL is left out on purpose, because its value may no
        // longer be the row's.
        const std::pair<const char*, const char*> campos[] = {
            {"SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"}, {"QUANTIDADE", "QUANTIDADE_UND"},
            {"SEQUENCIAL_ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"}, {"DESCRICAO_BEM", "DESCRICAO_BEM"},
            {"COMPLEMENTO_BEM", "COMPLEMENTO_BEM"}, {"ID_CATEGORIA_BEM", "ID_CATEGORIA_BEM"}, {"ID_MARCA_BEM", "ID_MARCA_BEM"},
            {"ID_MODELO_BEM", "ID_MODELO_BEM"}, {"VALOR_TOTAL", "VALOR_UNITARIO_ITEM"},
            {"VALOR_BASE_DEPRECIACAO_BEM", "VALOR_BASE_DEPRECIACAO_BEM"}, {"VIDA_UTIL_BEM", "VIDA_UTIL_BEM"},
            {"TAXA_DEPRECIACAO_BEM", "TAXA_DEPRECIACAO_BEM"}, {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"},
            {"CODIGO_OBJETO_CUSTO_BEM", "CODIGO_OBJETO_CUSTO_BEM"}, {"ID_LOCAL_BEM", "ID_LOCAL_BEM"},
            {"RESPONSAVEL_BEM", "RESPONSAVEL_BEM"}, {"ID_BEM", "ID_BEM"}, {"OBSERVACAO_LOCAL_BEM", "OBSERVACAO_LOCAL_BEM"},
            {"VALOR_BASE_CIAP", "VALOR_BASE_CIAP_BEM"}, {"CREDITA_PIS", "CREDITA_PIS"}, {"ALIQUOTA_PIS", "ALIQUOTA_PIS"},
            {"CREDITA_COFINS", "CREDITA_COFINS"}, {"ALIQUOTA_COFINS", "ALIQUOTA_COFINS"}, {"ID_AGREGADO", "ID_AGREGADO"},
            {"NUMERO_PARCELA_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM"}, {"VALOR_ORIGINAL_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM"}};
        for (const auto& [parametro, campo] : campos) {
            // Values pass as they are, so texts and nulls survive, which valor() would turn into
            // numbers. A field the row lacks is bound as an empty value, leaving no parameter of
            // the list unbound.
            const db::Field* f = item->findField(QString::fromLatin1(campo));
            inclui.paramByName(QString::fromLatin1(parametro)).setValue(f ? f->value() : QVariant());
        }
        // Binds the code settled above, not the one in the row.
        inclui.paramByName(QStringLiteral("CODIGO_BEM_INICIAL")).setAsFloat(codigo);
        inclui.execSql();
        // The code goes back only into a row already in edit. This method starts no edit of its
        // own, so a row at rest keeps its stored value.
        if (db::Field* f = item->findField(QStringLiteral("CODIGO_BEM_INICIAL")); f && item->editing())
            f->setValue(codigo);
        return true;
    }

    // The asset of the item's initial code (of the invoice's company) takes the row's asset data;
    // the item's other assets keep theirs.
    void atualizaDadosBemPatrimonio() override
    {
        db::Query* item = TF_DetailGrid2::MainTable;
        if (!item)
            return;
        db::Query q(baseDados());
        // MAX(ID_BEM) narrows the update to one asset if several in the company share the code.
        // When none matches, the subquery yields null, the WHERE matches no row, and the statement
        // ends without changing anything.
        q.sql() << "UPDATE kavro_fis.bem SET descricao = :DESCRICAO_BEM, complemento = :COMPLEMENTO_BEM, id_categoria = :ID_CATEGORIA_BEM,"
                << " id_marca_bem = :ID_MARCA_BEM, id_modelo_bem = :ID_MODELO_BEM, valor_aquisicao = :VALOR_UNITARIO_ITEM,"
                << " valor_base_depreciacao = :VALOR_BASE_DEPRECIACAO_BEM, valor_depreciacao_acumulada = :VALOR_DEPRECIACAO_ACUMULADA,"
                << " vida_util = :VIDA_UTIL_BEM, taxa_depreciacao = :TAXA_DEPRECIACAO_BEM, codigo_objeto_custo = :CODIGO_OBJETO_CUSTO_BEM,"
                << " id_local = :ID_LOCAL_BEM, responsavel = :RESPONSAVEL_BEM, observacao_local = :OBSERVACAO_LOCAL_BEM,"
                << " valor_base_ciap = :VALOR_BASE_CIAP_BEM, credita_pis = :CREDITA_PIS, aliquota_pis = :ALIQUOTA_PIS,"
                << " credita_cofins = :CREDITA_COFINS, aliquota_cofins = :ALIQUOTA_COFINS,"
                << " numero_parcela_ciap = :NUMERO_PARCELA_CIAP_BEM, valor_original_ciap = :VALOR_ORIGINAL_CIAP_BEM"
                << " WHERE id_bem = (SELECT MAX(B.ID_BEM) FROM KAVRO_FIS.BEM B"
                << "                  WHERE B.CODIGO_EMPRESA = :CODIGO_EMPRESA AND B.CODIGO_BEM = :CODIGO_BEM_INICIAL)";
        // Here each parameter has the name of its row field, so one list serves both. The two keys
        // of the WHERE are bound apart, below.
        for (const char* campo :
             {"DESCRICAO_BEM", "COMPLEMENTO_BEM", "ID_CATEGORIA_BEM", "ID_MARCA_BEM", "ID_MODELO_BEM", "VALOR_UNITARIO_ITEM",
              "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA", "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM",
              "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM", "RESPONSAVEL_BEM", "OBSERVACAO_LOCAL_BEM", "VALOR_BASE_CIAP_BEM",
              "CREDITA_PIS", "ALIQUOTA_PIS", "CREDITA_COFINS", "ALIQUOTA_COFINS", "NUMERO_PARCELA_CIAP_BEM",
              "VALOR_ORIGINAL_CIAP_BEM"}) {
            const db::Field* f = item->findField(QString::fromLatin1(campo));
            // A field the row lacks is bound as an empty value, and the UPDATE then clears that
            // column of the asset.
            q.paramByName(QString::fromLatin1(campo)).setValue(f ? f->value() : QVariant());
        }
        const db::Field* empresa = item->findField(QStringLiteral("CODIGO_EMPRESA"));
        // The choice depends on whether the item's dataset has the field, not on what it holds;
        // the invoice's company is used only when the field is absent.
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa ? empresa->asFloat() : valorNota("CODIGO_EMPRESA"));
        q.paramByName(QStringLiteral("CODIGO_BEM_INICIAL")).setAsFloat(valor(*item, "CODIGO_BEM_INICIAL"));
        q.execSql();
    }

    void excluirCiapItem(double sequencialItemEntrada) override
    {
        // The COMMIT inside the block makes the deletion final at once, together with whatever
        // else is pending in the same database session; a later rollback cannot bring the
        // instalments back. An item without instalments is no error.
        executaBloco({"BEGIN", " DELETE FROM KAVRO_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA;",
                      " COMMIT;", "END;"},
                     {{"SEQUENCIAL_ITEM_ENTRADA", sequencialItemEntrada}});
    }

    // Adds up the invoice's item discounts and sets the invoice's own discount field to match. The
    // result is false on each path, so it tells the caller nothing about what was done.
    bool configurarCampoDesconto(double sequencial_item_entrada, double desconto_item, const QString& gravar_valor) override
    {
        db::Query* nota = contextoEditorNota().Q_Nota_Entrada;
        if (!nota)
            return false;
        db::Query q(baseDados());
        // The item being edited is left out, because its stored discount may be old and the
        // current one arrives in desconto_item. Example: items 1 and 2 have 10 and 15 stored;
        // editing item 2 to 20 gives 10 + 20 = 30. Key 0 excludes none, so a further item of 20
        // gives 25 + 20 = 45.
        q.sql() << "SELECT COALESCE(SUM(VALOR_DESCONTO_ITEM), 0) DESCONTO FROM KAVRO_MAT.ITEM_ENTRADA"
                << " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                << "   AND (:SEQUENCIAL_ITEM_ENTRADA = 0 OR SEQUENCIAL_ITEM_ENTRADA <> :SEQUENCIAL_ITEM_ENTRADA)";
        q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setValue(nota->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
        q.paramByName("SEQUENCIAL_ITEM_ENTRADA").setAsFloat(sequencial_item_entrada);
        q.open();
        const double soma = q.fieldByName("DESCONTO").asFloat() + desconto_item;
        // The callback is optional. A discount typed on the invoice is allowed only while the
        // items add up to none.
        if (const auto& habilita = contextoEditorNota().habilitaDescontoNota)
            habilita(soma == 0);
        // Only "S" writes the sum into the invoice; with other values the call just switches the
        // field on or off.
        if (gravar_valor == QLatin1String("S")) {
            if (!nota->editing())
                nota->edit();
            nota->fieldByName(QStringLiteral("DESCONTOS")).setValue(soma);
        }
        return false;
    }

private:
    // The controls the invoice editor reaches that the small form does not show as fields.
    void criaComplementos()
    {
        // The widgets are created without a parent; the tabs and layouts they are added to take
        // ownership of them.
        auto* paginas = new QTabWidget;
        paginas->setObjectName(QStringLiteral("PageControl1"));
        auto* importacao = new QWidget;
        importacao->setObjectName(QStringLiteral("TS_Importacao"));
        paginas->addTab(importacao, QStringLiteral("Importação"));
        auto* impostos = new QTabWidget;
        impostos->setObjectName(QStringLiteral("PageControl2"));
        for (const char* nome : {"TabSheet3", "TabSheet11"}) {
            auto* p = new QWidget;
            p->setObjectName(QString::fromLatin1(nome));
            impostos->addTab(p, QString::fromLatin1(nome));
        }
        auto* st = new QTabWidget;
        st->setObjectName(QStringLiteral("PageControl4"));
        auto* icmsSt = new QWidget;
        icmsSt->setObjectName(QStringLiteral("TSICMSST"));
        st->addTab(icmsSt, QStringLiteral("ICMS ST"));
        auto* outros = new QWidget;
        auto* l = new QVBoxLayout(outros);
        l->addWidget(impostos);
        l->addWidget(st);
        paginas->addTab(outros, QStringLiteral("Complementos"));
        // Has to precede the loop below: findChild sees only widgets already inside the form.
        layoutCampos()->addRow(paginas);

        auto* li = new QVBoxLayout(importacao);
        for (const QString& nome : INota_Entrada_Detalhe_Item_Novo::controles()) {
            // A control that already exists under the name is kept, so that a search by name does
            // not meet two.
            if (findChild<QWidget*>(nome))
                continue;
            QWidget* w = nullptr;
            // The kind of control is chosen from its name, and the order of the tests matters.
            // DBText and DBLCBFormatoICMSST must be tried before the general DB prefix, or they
            // would become plain edits.
            if (nome.startsWith(QLatin1String("b_")) || nome.startsWith(QLatin1String("SpeedButton"))) {
                w = new QToolButton;
            } else if (nome == QLatin1String("Edit1") || nome == QLatin1String("edtNotaRemessa")) {
                w = new QLineEdit;
            } else if (nome.startsWith(QLatin1String("lb"))) {
                w = new QLabel;
            } else if (nome.startsWith(QLatin1String("DBText")) || nome.startsWith(QLatin1String("DBTxt"))) {
                auto* t = new framework::TDBText;
                t->setDataSource(&fonte());
                t->setDataField(nome == QLatin1String("DBText14")   ? QStringLiteral("DESCRICAO_BASE_CREDITO")
                                : nome == QLatin1String("DBText15") ? QStringLiteral("DESCRICAO_TIPO_CREDITO")
                                                                    : QString());
                w = t;
            } else if (nome == QLatin1String("cxDBRadioGroup2") || nome == QLatin1String("rgTipoIntermediador")) {
                auto* g = new framework::TcxDBRadioGroup;
                if (nome == QLatin1String("rgTipoIntermediador")) {
                    // Labels and values pair up by position: choosing "Importação por encomenda"
                    // stores "3".
                    g->setItems({QStringLiteral("Importação por conta própria"), QStringLiteral("Importação por conta e ordem"),
                                 QStringLiteral("Importação por encomenda")});
                    g->setValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
                }
                g->setDataSource(&fonte());
                g->setDataField(nome == QLatin1String("rgTipoIntermediador") ? QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")
                                                                             : QStringLiteral("TIPO_DI"));
                w = g;
            } else if (nome.startsWith(QLatin1String("cxDBDateEdit"))) {
                // No data source is set for this one, nor for the lookup and the edits below: they
                // are there to be reached by name.
                w = new framework::TcxDBDateEdit;
            } else if (nome == QLatin1String("DBLCBFormatoICMSST")) {
                w = new framework::TDBLookupComboBox;
            } else if (nome.startsWith(QLatin1String("DB")) || nome.startsWith(QLatin1String("Db"))) {
                w = new framework::TDBEdit;
            } else {
                continue;   // the pages made above
            }
            // The name is what callers search by, and it also makes the loop skip a name that the
            // list repeats.
            w->setObjectName(nome);
            li->addWidget(w);
        }
    }

    // Held by value: the references lent by the accessors are good only while the form lives.
    db::Query categoria_;
    db::MemDataset bem_;
    db::MemDataset totalLote_;
    db::MemDataset objetoCusto_;
    db::MemDataset seriePlaca_;
};

} // namespace

// The returned pointer owns the form even when a parent is given. Release it before the parent
// goes, since a Qt parent deletes its children itself.
std::unique_ptr<INota_Entrada_Detalhe_Item_Novo> criaItemProvisorio(QWidget* parent) { return std::make_unique<ItemProvisorio>(parent); }

} // namespace kavro::inbound
