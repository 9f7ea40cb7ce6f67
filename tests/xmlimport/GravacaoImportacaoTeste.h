#pragma once
// The fixture of the import save's database tests: the company, the two suppliers, categories 4
// (purchase), 6 (return) and 7 (services), units, warehouses and materials 100 to 102; an engine
// prepared on a document with the dates and the category's exit run, item rows written without the
// grid's rules, and the save with its wrapped error as a text.
#include "CadastrosImportacaoTeste.h"
#include "DocumentosTeste.h"
#include "core/CoreDbTest.h"
#include "ManifestacaoTeste.h"
#include "support/Golden.h"
#include "inbound/nota/ImportacaoLoteCte.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "xmlimport/CategoriaImportacao.h"
#include "xmlimport/DocumentoXml.h"
#include "xmlimport/GravacaoImportacao.h"
#include "xmlimport/IImportacaoXml.h"
#include "xmlimport/MapeamentoDePara.h"
#include "xmlimport/MotorImportacaoXml.h"

#include <memory>
#include <ostream>
#include <vector>

// Failures print the texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kavro::test {


// One document row of the item table; the fields not named keep the defaults of `linha`.
using Linha = QVariantMap;

class GravacaoImportacaoDb : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        if (IsSkipped())
            return;
        inbound::vImportacaoMultiCTe = false;
        xmlimport::vNotaGeradaImportacaoXML = false;
        setWorkstationClock([] { return QDateTime(QDate(2024, 3, 10), QTime(12, 0)); });
        for (const QString& s : cadastrosImportacaoTeste())
            exec(s);
        exec("INSERT INTO KAVRO_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ) VALUES (6, 'Transportes Rodomar', 'J', '33444555000181')");
        exec("INSERT INTO KAVRO_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (20, 'Transportes Rodomar', '33444555000181', 6)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES (4, 'Compra de insumos')");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES (6, 'Devolução de venda', 1)");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, SERVICOS) VALUES (7, 'Serviços', 1)");
        for (const char* u : {"KG", "SC", "UN"})
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES ('%1', 'Unidade %1')").arg(QLatin1String(u)));
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (1, 'Central', 1)");
        exec("INSERT INTO KAVRO_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (2, 'Insumos', 1)");
        for (int m : {100, 101, 102}) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (%1, 'Material %1', 'KG', 'D')").arg(m));
            for (int a : {1, 2})
                exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, %2)").arg(m).arg(a));
        }
    }
    void TearDown() override
    {
        motor_.reset();
        setWorkstationClock({});
        inbound::vImportacaoMultiCTe = false;
        xmlimport::vNotaGeradaImportacaoXML = false;
        CoreDbTest::TearDown();
    }

    // The engine on a document, loaded, with the dates and the category's exit run (the mapping left
    // out: the tests write the item rows).
    xmlimport::MotorImportacaoXml& prepara(const QString& xml = nfeTeste(), const QString& especie = QStringLiteral("NFE"), int categoria = 4)
    {
        motor_ = motorTeste(xml, especie, tipo_, *geracao_);
        ui::ScopedScriptedDialogs d;
        motor_->CarregaDadosNotaFiscal();
        // The key the workspace hands over with the document.
        motor_->contexto.nChaveAcesso = QString(motor_->estado.ChaveAcessoNFe).remove(QStringLiteral("NFe"));
        motor_->tela.dataEntrada = QDate(2024, 3, 10);
        motor_->tela.dataEmissao = QDate(2024, 3, 5);
        motor_->tela.categoriaEntrada = QString::number(categoria);
        motor_->estado.old_Categoria = categoria;
        // The earlier generations read their category only where the mapping runs.
        if (geracao_->saidaCategoriaUnica())
            motor_->categoria().leCategoriaCadastrada(categoria);
        motor_->categoria().edt_CategoriaEntradaExit();
        return *motor_;
    }

    // The item table's rows, written without the grid's rules.
    void escreveItens(const std::vector<Linha>& rows)
    {
        db::MemDataset& t = motor_->tabelas.RxMemoryData;
        db::MemDataset copia;
        copia.copyStructure(t);
        copia.open();
        for (const Linha& l : rows) {
            Linha v{{"ProdutoDe", "A1"},        {"ProdutoPara", "100"},    {"DescricaoProdutoPara", "Material 100"},
                    {"ProdutoQtde", 10},        {"ProdutoValor", 1000.0},  {"ProdutoValorLiquido", 1000.0},
                    {"ProdutoUnitario", 100.0}, {"QuantidadeConvertida", 10}, {"QuantidadeCompra", 10},
                    {"FatorConversao", 1},      {"UnidadeMedida", "KG"},   {"UnidadeMaterial", "KG"},
                    {"UnidadeEstoque", "KG"},   {"CodigoAlmoxarifado", 1}, {"AplicacaoDireta", 0},
                    {"CfopDe", "5102"},         {"CfopPara", "1102"},      {"IcmsDe", "00"},
                    {"IcmsPara", "000"},        {"IpiDe", "99"},           {"IpiPara", "49"},
                    {"CofinsDe", "01"},         {"CofinsPara", "50"},      {"AgruparMaterial", "False"},
                    {"id_item", 1}};
            for (auto it = l.cbegin(); it != l.cend(); ++it)
                v[it.key()] = it.value();
            copia.append();
            for (auto it = v.cbegin(); it != v.cend(); ++it)
                copia.fieldByName(it.key()).setValue(it.value());
            copia.post();
        }
        t.emptyTable();
        t.loadFromDataSet(copia);
    }

    // The public NF-e of 41 items (its text) on the engine: its emitter as supplier 10, one material of
    // its own per supplier code (1000 on), the category's DE_PARA rows, the rows as the mapping makes
    // them with the units and warehouse the grid's rules would give.
    xmlimport::MotorImportacaoXml& preparaNfePublica(const QString& texto)
    {
        const xmlimport::DocumentoXml documento = xmlimport::leDocumento(texto, QStringLiteral("NFE"));
        const std::vector<xmlimport::ItemDocumento> itensDocumento = xmlimport::leItensNFe(documento, xmlimport::terceiraGeracao());
        EXPECT_EQ(itensDocumento.size(), 41u);
        exec("UPDATE KAVRO_MAT.FORNECEDOR SET CGC = '90954334000197' WHERE CODIGO_FORNECEDOR = 10");
        int material = 1000;
        for (const xmlimport::ItemDocumento& it : itensDocumento) {
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, SITUACAO) VALUES (%1, 'Material %1', 'UN', 'D')")
                     .arg(material));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.ESTOQUE (CODIGO_MATERIAL, CODIGO_ALMOXARIFADO) VALUES (%1, 1)").arg(material));
            exec(QStringLiteral("INSERT INTO KAVRO_MAT.MATERIAL_FORNECEDOR (CODIGO_MATERIAL, CODIGO_FORNECEDOR, CODIGO_MATERIAL_FORNECEDOR) VALUES (%1, 10, '%2')")
                     .arg(material)
                     .arg(it.cProd));
            ++material;
        }
        exec("INSERT INTO KAVRO_MAT.DEPARA_NATUREZA_OPERACAO (ID_DEPARA_NATUREZA_OPERACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_NATUREZA_OPERACAO_DE,"
             " CODIGO_NATUREZA_OPERACAO_PARA) VALUES (1, 4, '6101', '2101')");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA (ID_DEPARA_ST, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_DE, CODIGO_ST_PARA) VALUES (1, 4, '000', '000')");
        exec("INSERT INTO KAVRO_MAT.DEPARA_SITUACAO_TRIBUTARIA_IPI (ID_DEPARA_ST_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_SITUACAO_IPI_DE, CODIGO_SITUACAO_IPI_PARA)"
             " VALUES (1, 4, '050', '000')");
        exec("INSERT INTO KAVRO_MAT.DEPARA_ST_PIS_COFINS (ID_DEPARA_ST_PIS_COFINS, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_ST_PIS_COFINS_DE, CODIGO_ST_PIS_COFINS_PARA)"
             " VALUES (1, 4, '01', '50')");

        xmlimport::MotorImportacaoXml& m = prepara();
        m.contexto.CNPJEmitente = QStringLiteral("90954334000197");
        xmlimport::leCabecalhoDocumento(documento, xmlimport::terceiraGeracao(), m.estado);
        const std::vector<xmlimport::LinhaMapeada> mapeadas = m.mapeamento().mapeiaDocumento(documento);
        EXPECT_EQ(mapeadas.size(), 41u);
        std::vector<Linha> rows;
        for (const xmlimport::LinhaMapeada& l : mapeadas) {
            Linha v;
            for (const auto& [campo, valor] : l.valores)
                v[campo] = valor;
            EXPECT_FALSE(v.value(QStringLiteral("ProdutoPara")).toString().isEmpty());
            v[QStringLiteral("QuantidadeConvertida")] = v.value(QStringLiteral("ProdutoQtde"));
            v[QStringLiteral("UnidadeMaterial")] = QStringLiteral("UN");
            v[QStringLiteral("UnidadeEstoque")] = QStringLiteral("UN");
            v[QStringLiteral("CodigoAlmoxarifado")] = 1;
            rows.push_back(v);
        }
        escreveItens(rows);
        m.tela.dataEmissao = QDate(2024, 3, 5);
        return m;
    }

    // The rows a save wrote with its invoice gone, for the next case of a table.
    void apagaGravacao()
    {
        for (const char* t : {"KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "KAVRO_MAT.TRIBUTACAO_ENTRADA", "KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE",
                              "KAVRO_MAT.ORDEM_COMPRA_ENTREGUE", "KAVRO_MAT.ITEM_ENTRADA", "KAVRO_MAT.NOTA_ENTRADA"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // The engine's cost distribution: one row, the material's, on an account.
    void distribuiCusto(const QString& material, double conta, double valor)
    {
        db::MemDataset& d = motor_->tabelas.RxMDistribuicaoCusto;
        d.emptyTable();
        d.append();
        d.fieldByName(QStringLiteral("ProdutoPara")).setAsString(material);
        d.fieldByName(QStringLiteral("CodigoContaContabil")).setAsFloat(conta);
        d.fieldByName(QStringLiteral("Valor")).setAsFloat(valor);
        d.post();
    }

    // The save; the message of its wrapped error, empty when it went through.
    QString grava()
    {
        try {
            motor_->gravacao().grava();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    int notas() { return contagem("SELECT COUNT(*) FROM KAVRO_MAT.NOTA_ENTRADA"); }
    int itensGravados() { return contagem("SELECT COUNT(*) FROM KAVRO_MAT.ITEM_ENTRADA"); }
    QVariant cabecalho(const char* coluna) { return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.NOTA_ENTRADA").arg(QLatin1String(coluna))); }
    QVariant item(const char* coluna, const QString& condicao = QStringLiteral("1 = 1"))
    {
        return valor(QStringLiteral("SELECT %1 FROM KAVRO_MAT.ITEM_ENTRADA WHERE %2").arg(QLatin1String(coluna), condicao));
    }

    // Every column of every row of the tables the save writes with its items (the item rows, their cost
    // objects, the CT-e's remembered parameters, the invoice's tax lines), each value as the database
    // holds it: on SQLite its literal (a REAL 0.0 apart from an INTEGER 0), on PostgreSQL its text.
    QString linhasGravadasComItens() const
    {
        static const char* const kTabelas[][2] = {
            {"KAVRO_MAT.ITEM_ENTRADA", "SEQUENCIAL_ITEM_ENTRADA"},
            {"KAVRO_MAT.OBJETO_CUSTO_ITEM_ENTRADA", "ID_OBJETO_CUSTO_ITEM_ENTRADA"},
            {"KAVRO_MAT.PARAMETRO_IMPORT_XML_CTE", "ID_PARAMETRO_IMPORT_XML_CTE"},
            {"KAVRO_MAT.TRIBUTACAO_ENTRADA", "SEQUENCIAL_TRIBUTACAO_ENTRADA"},
        };
        QString r;
        for (const auto& [tabela, chave] : kTabelas) {
            db::Query colunas(db());
            colunas.sql() << QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(tabela));
            colunas.open();
            QStringList nomes, expressoes;
            for (int i = 0; i < colunas.fieldCount(); ++i) {
                const QString c = colunas.field(i).fieldName().toUpper();
                nomes << c;
                expressoes << (isPostgres() ? QStringLiteral("CAST(%1 AS TEXT)").arg(c) : QStringLiteral("quote(%1)").arg(c));
            }
            db::Query q(db());
            q.sql() << QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(expressoes.join(QStringLiteral(", ")), QLatin1String(tabela), QLatin1String(chave));
            q.open();
            int linha = 0;
            for (q.first(); !q.eof(); q.next()) {
                r += QStringLiteral("[%1 %2]\n").arg(QLatin1String(tabela)).arg(++linha);
                for (int i = 0; i < nomes.size(); ++i)
                    r += nomes[i] + QLatin1Char('=') + (q.field(i).isNull() ? QStringLiteral("NULL") : q.field(i).asString()) + QLatin1Char('\n');
            }
        }
        return r;
    }

    // linhasGravadasComItens() against its golden of the case, one a backend (xmlimport/goldens/linhas_*).
    ::testing::AssertionResult confereLinhasGravadas(const QString& caso) const
    {
        return confereGolden(QStringLiteral("xmlimport/goldens"),
                             QStringLiteral("linhas_%1_%2.txt").arg(caso, isPostgres() ? QStringLiteral("postgres") : QStringLiteral("sqlite")),
                             linhasGravadasComItens());
    }

    const xmlimport::GeracaoImportacao* geracao_ = &xmlimport::terceiraGeracao();
    QString tipo_;
    std::unique_ptr<xmlimport::MotorImportacaoXml> motor_;
    ManifestacaoTeste manifestacao_;
};

} // namespace kavro::test
