// Fixture of the invoice row's rules and its update object, through the browse form's Q_Nota_Entrada:
// an editor state the test sets, the categories and the new row a save needs.
#pragma once

#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

#include "core/U_KAVRO_Sessao.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"
#include "inbound/nota/RegrasNotaEntrada.h"
#include "platform/core/Exceptions.h"
#include "platform/db/ScopeExit.h"
#include "platform/db/StoredProcedures.h"
#include "platform/db/TableLock.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QLabel>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <functional>

namespace kavro::test {


// Stands in for the invoice editor so that the row rules behind the browse form can be tested
// without an editor on screen. A test sets the plain fields of this double; its getters answer
// from them, and the calls that would move focus, change tabs or lock controls are written down as
// short texts. The fixture below hands the double to the form, opens the list and prepares a new
// row. It also wraps the unlink procedure, whose recorded calls live in a process-wide list and
// are emptied before a test starts.
class EditorDeTeste : public inbound::IEstadoEditorNota {
public:
    QString erroChaveAcessoSefaz() const override { return erroSefaz; }
    int nfeProdutorRural() const override { return produtorRural; }
    int planoContasUnificado() const override { return planoUnificado; }
    int contratoDespesa() const override { return contrato; }
    bool validaOrdemCompraAnimais() const override { return validaOrdensAnimais; }
    bool notaFechada() const override { return fechada; }
    bool mostrando() const override { return naTela; }
    bool chaveAcessoHabilitada() const override { return chaveHabilitada; }
    QString rotuloParte() const override { return cliente ? QStringLiteral("Cliente") : QStringLiteral("Fornecedor"); }
    QString campoParte() const override { return cliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR"); }
    // The argument goes to modos and not to acoes, so the order between a mode change and a focus
    // call is not recorded.
    void habilitaFornecedorOuCliente(int devolucao) override { modos.push_back(devolucao); }
    void focaModelo() override { acoes << QStringLiteral("foco:modelo"); }
    void focaSerie() override { acoes << QStringLiteral("foco:serie"); }
    void focaChaveAcesso() override { acoes << QStringLiteral("foco:chave"); }
    void focaFornecedor() override { acoes << QStringLiteral("foco:fornecedor"); }
    void ativaAbaItens() override { acoes << QStringLiteral("aba:itens"); }
    void ajustaObjetoCusto(const inbound::ControlesObjetoCusto& c) override
    {
        // An enabled button on an editable field gives "objeto:botao+edita"; a disabled button on
        // a read-only field gives "objeto:-".
        acoes << QStringLiteral("objeto:%1%2").arg(c.botaoHabilitado ? "botao" : "-", c.somenteLeitura ? "" : "+edita");
    }
    void bloqueiaCategoriaEmpresa(bool categoria, bool empresa) override
    {
        // Locking the category but not the company gives "bloqueia:C-"; locking neither gives
        // "bloqueia:--".
        acoes << QStringLiteral("bloqueia:%1%2").arg(categoria ? "C" : "-", empresa ? "E" : "-");
    }

    QString erroSefaz;
    int produtorRural = 0;
    int planoUnificado = 0;
    int contrato = 0;
    bool validaOrdensAnimais = false;
    bool fechada = false;
    bool naTela = false;
    bool chaveHabilitada = true;
    bool cliente = false;
    std::vector<int> modos;
    QStringList acoes;
};

// Records each unlink of an invoice's occurrences, then runs the stand-in when there is one.
inline std::vector<double>& desvinculos()
{
    // Static because the registered wrapper outlives the fixture of a single test and must still
    // have a list to write to.
    static std::vector<double> v;
    return v;
}

inline void registraDesvinculos()
{
    static bool feito = false;
    if (feito)
        return;
    // Without this guard a second fixture would wrap the wrapper, and one unlink would be recorded
    // twice.
    feito = true;
    const QString nome = QStringLiteral("KAVRO_MAT.PKG_NOTA_ENTRADA.DESVINCULAR_OCORRENCIA");
    const db::Procedure* existente = db::findProcedure(nome);
    // The callable is copied, so the wrapper does not depend on the pointer into the registry once
    // the name is registered again. An unknown name leaves an empty callable, which the wrapper
    // skips.
    db::Procedure anterior = existente ? *existente : db::Procedure();
    db::registerProcedure(nome, [anterior](const db::Database& d, db::ProcedureArgs& a) {
        // Recorded before the earlier procedure runs, so the call is still counted if that one
        // throws.
        desvinculos().push_back(db::convert::toFloat(a.at(0)));
        if (anterior)
            anterior(d, a);
    });
}

class RegrasNotaEntradaDbTest : public NotaEntradaDbTest {
protected:
    void SetUp() override
    {
        NotaEntradaDbTest::SetUp();
        // A skip in the base SetUp returns only from that method, so it has to be tested again
        // before touching the database.
        if (IsSkipped())
            return;
        exec("INSERT INTO KAVRO_FIS.PAIS (ID_PAIS, CODIGO_PAIS, NOME) VALUES (2, 598, 'URUGUAI')");
        exec("UPDATE KAVRO_FIS.EMPRESA SET ID_PAIS = 2 WHERE CODIGO_EMPRESA = 2");
        exec("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, ID_MODELO_DOCUMENTO_EFD, "
             "IMPRIME_NOTA_DEVOLUCAO) VALUES (9, 'PROPRIA', 1, 1)");
        registraDesvinculos();
        // The list keeps its entries from test to test; without this a test would count the
        // unlinks of earlier ones.
        desvinculos().clear();
    }

    // A category with the flags given ("COLUNA = valor, ..."), model 01.
    void categoria(int codigo, const QString& flags)
    {
        QStringList colunas{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), QStringLiteral("DESCRICAO"),
                            QStringLiteral("ID_MODELO_DOCUMENTO_EFD")};
        QStringList valores{QString::number(codigo), QStringLiteral("'CATEGORIA %1'").arg(codigo), QStringLiteral("3")};
        // "FRETE = 1, DEVOLUCAO = 0" adds the columns FRETE and DEVOLUCAO with the values 1 and 0.
        // The values enter the SQL as written, so a text needs its own quotes, and a comma inside
        // a value would split it.
        for (const QString& par : flags.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            colunas << par.section(QLatin1Char('='), 0, 0).trimmed();
            valores << par.section(QLatin1Char('='), 1).trimmed();
        }
        exec(QStringLiteral("INSERT INTO KAVRO_MAT.CATEGORIA_NOTA_ENTRADA (%1) VALUES (%2)")
                 .arg(colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(','))));
    }

    inbound::TF_Nota_Entrada_Novo& abre()
    {
        inbound::TF_Nota_Entrada_Novo& f = form();
        // The form gets the address of the fixture's double, so a field changed after this call is
        // still seen by it.
        f.estadoEditor = &editor;
        abreTudo(f);
        return f;
    }

    // A new row with what a save needs, company 1, supplier 101.
    db::Query& novaNota(inbound::TF_Nota_Entrada_Novo& f)
    {
        db::Query& q = f.Q_Nota_Entrada;
        // The row stays in insertion: the test changes what it needs and posts it itself.
        q.insert();
        q.fieldByName("CODIGO_FORNECEDOR").setAsFloat(101);
        q.fieldByName("NOTA_ENTRADA").setAsFloat(4711);
        q.fieldByName("SERIE").setAsString(QStringLiteral("1"));
        q.fieldByName("ESPECIE").setAsString(QStringLiteral("NFE"));
        q.fieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(1);
        q.fieldByName("DATA_EMISSAO").setAsDate(hoje());
        q.fieldByName("ID_MODELO_DOCUMENTO_EFD").setAsFloat(3);
        q.fieldByName("CODIGO_MODELO_DOCUMENTO").setAsString(QStringLiteral("01"));
        return q;
    }

    QVariant gravado(int chave, const QString& coluna)
    {
        // A separate query reads the table, so the answer is the stored value and not one still
        // pending in the form's row.
        db::Query r(db());
        r.sql() << QStringLiteral("SELECT ") + coluna + QStringLiteral(" V FROM KAVRO_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :K");
        r.paramByName("K").setAsFloat(chave);
        r.open();
        // An expectation does not stop the method: with no such row the test is marked failed and
        // the field is read all the same.
        EXPECT_FALSE(r.isEmpty());
        return r.fieldByName("V").value();
    }

    EditorDeTeste editor;
};

} // namespace kavro::test
