// The invoice list of the browse form on both databases: its derived columns row by row and the
// conditions that decide which invoices it lists.
#include "NotaEntradaTestSupport.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"

using namespace kavro;
using namespace kavro::test;

namespace {

// Adds nothing to its base; the separate name gives these tests their own instantiation at the end
// of the file.
class NotaEntradaLista : public NotaEntradaDbTest {};

} // namespace

// Inserts one invoice per case, opens the list once, then finds each invoice by its key and
// compares the columns its case names. Columns a case leaves out are not checked for that row.
TEST_P(NotaEntradaLista, DerivedColumnsOfEachRow)
{
    // These three come first because cases further down hold their ids. The last argument is 0 for
    // the two the plant issued and 1 for the received one.
    const int emitida = insereNotaFiscal(1, "A", QVariant(), 0);
    const int emitidaFsda = insereNotaFiscal(1, "P", 5, 0);
    const int recebida = insereNotaFiscal(1, "C", 1, 1);

    // An invalid QVariant in `esperado` means the column must be null, a double is compared as a
    // number, and other values must match exactly.
    struct Caso {
        const char* oque;
        Nota nota;
        std::vector<std::pair<const char*, QVariant>> esperado;
        QString evento1{}, evento2{};   // manifestation events of its key, in order
        bool multiCte = false;
    };
    // The order counts: `chaves` is filled in parallel, and index 2, the final consumer, gets the
    // transfer row later. A case put before it would move that row to another invoice.
    std::vector<Caso> casos = {
        {"supplier as counterpart",
         {.numero = 10, .fornecedor = 101, .chave = "K10"},
         {{"CODIGO_CLIENTE_FORNECEDOR", 101.0}, {"NOME_CLIENTE_FORNECEDOR", "FORNECEDOR DO MS"}, {"UF_CLIENTE_FORNECEDOR", "MS"},
          {"DESCRICAO_SITUACAO", "ABERTA"}, {"DESC_SITUACAO", "ABERTA"}, {"DESC_FORMA_EMISSAO", QVariant()},
          {"MDE", QVariant()}, {"ULTIMO_EVENTO", QVariant()}, {"MultiCte", "Não"}, {"ENQUADRAMENTO", 0.0},
          {"CODIGO_MODELO_DOCUMENTO", "55"}, {"IMPORTADA_D", "Não"}, {"CRIACAO", QVariant()}, {"TRANSFERENCIA", 0.0}}},
        {"client when the supplier has no CNPJ",
         {.numero = 11, .fornecedor = 104, .cliente = 201, .categoria = 2},
         {{"CODIGO_CLIENTE_FORNECEDOR", 201.0}, {"NOME_CLIENTE_FORNECEDOR", "CLIENTE SIMPLES"}, {"UF_CLIENTE_FORNECEDOR", "GO"},
          {"ENQUADRAMENTO", 2.0}, {"ID_ENTIDADE", 2001.0}, {"TIPO_ENTIDADE", "J"}}},
        {"a client that is a final consumer",
         {.numero = 12, .fornecedor = 0, .cliente = 202, .categoria = 2},
         {{"CODIGO_CLIENTE_FORNECEDOR", 202.0}, {"UF_CLIENTE_FORNECEDOR", "RS"}, {"ENQUADRAMENTO", 1.0}, {"TIPO_ENTIDADE", "F"}}},
        {"the rural property's state wins",
         {.numero = 13, .fornecedor = 102, .propriedade = 1},
         {{"UF_CLIENTE_FORNECEDOR", "MT"}, {"UF_FORNECEDOR", "SP"}, {"DESC_PROPRIEDADE_RURAL", "FAZENDA"}}},
        {"a supplier in the simplified regime", {.numero = 14, .fornecedor = 103, .categoria = 4},
         {{"ENQUADRAMENTO", 2.0}, {"CODIGO_MODELO_DOCUMENTO", "57"}, {"EH_FRETE", 1.0}}},
        {"closed by the divergence write-off", {.numero = 15, .situacao = "D", .baixaDivergencia = true},
         {{"DESCRICAO_SITUACAO", "FECHADA"}, {"DESC_SITUACAO", "DIVERGÊNCIAS"}, {"SITUACAO_NOTA", "D"}}},
        {"an NF-e the plant issued", {.numero = 16, .situacao = "V", .idNotaFiscal = emitida},
         {{"DESC_SITUACAO", "AUTORIZADA"}, {"DESC_FORMA_EMISSAO", "Normal"}, {"CRIACAO", "ANA 04/03/2026 09:47"}}},
        {"an issued NF-e in contingency", {.numero = 17, .idNotaFiscal = emitidaFsda},
         {{"DESC_SITUACAO", "PROCESSAMENTO"}, {"DESC_FORMA_EMISSAO", "FS-DA"}}},
        {"a received invoice shows its own situation", {.numero = 18, .situacao = "O", .idNotaFiscal = recebida},
         {{"DESC_SITUACAO", "AG. ANÁLISE"}, {"DESC_FORMA_EMISSAO", QVariant()}}},
        {"an imported invoice with a batch CT-e row", {.numero = 19, .chave = "K19", .importada = 1},
         {{"IMPORTADA_D", "Sim"}, {"MultiCte", "Sim"}},
         {},
         {},
         true},
        {"occurrence report, whole", {.numero = 20, .boletim = 1}, {{"DESC_BOLETIM", "Pedido: 5512 - Integral"}}},
        {"occurrence report, partial", {.numero = 21, .boletim = 2}, {{"DESC_BOLETIM", "Pedido: 77 - Parcial"}}},
    };
    // A numeric and a two-letter code share each outcome, as "1" and "CO" do; "X" stands alone.
    // Confirmation is the one outcome whose MDE text is more than "Sim".
    const std::pair<const char*, std::pair<const char*, const char*>> eventos[] = {
        {"1", {"Sim/Confirmado", "Confirmação da Operação"}}, {"CO", {"Sim/Confirmado", "Confirmação da Operação"}},
        {"2", {"Sim", "Ciência da Operação"}},               {"CC", {"Sim", "Ciência da Operação"}},
        {"3", {"Sim", "Desconhecimento"}},                   {"DO", {"Sim", "Desconhecimento"}},
        {"4", {"Sim", "Operação não Realizada"}},            {"OR", {"Sim", "Operação não Realizada"}},
        {"X", {"Sim", "Desacordo"}},
    };
    // Starts above the numbers 10 to 21 of the table, so the nine events become invoices 101 to
    // 109 with keys KE101 to KE109.
    int numero = 100;
    for (const auto& [evento, textos] : eventos) {
        Caso c{"manifestation event", {.numero = ++numero, .chave = QStringLiteral("KE%1").arg(numero)},
               {{"MDE", textos.first}, {"ULTIMO_EVENTO", textos.second}}};
        c.evento1 = QStringLiteral("2");   // an earlier awareness: the last event counts
        c.evento2 = QString::fromLatin1(evento);
        casos.push_back(c);
    }

    // Holds at index i the database key of `casos[i]`; the checks below rely on the two staying in
    // step.
    std::vector<int> chaves;
    for (const Caso& c : casos) {
        chaves.push_back(insereNota(c.nota));
        // Inserted in this order so that `evento2` is the later event. An empty text inserts none,
        // which leaves the table's own cases without manifestation.
        for (const QString& e : {c.evento1, c.evento2})
            if (!e.isEmpty())
                insereEvento(c.nota.chave, e);
        // Tied to the invoice by its access key alone. The row's id is fixed at 1, so the block is
        // written for a single case with `multiCte`.
        if (c.multiCte)
            exec("INSERT INTO KAVRO_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, CTE_CHAVE_ACESSO, CTE_FINALIZADO) VALUES (1, '" + c.nota.chave
                 + "', 0)");
    }
    // Goes in before the list is opened; the final consumer's case does not name TRANSFERENCIA, so
    // it is checked apart at the end.
    exec(QStringLiteral("INSERT INTO KAVRO_MAT.ENTRADA_TRANSFERENCIA (ID_ENTRADA_TRANSFERENCIA, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, %1)")
             .arg(chaves[2]));

    auto& f = form();
    abreTudo(f);
    db::Query& q = f.Q_Nota_Entrada;
    // 12 table cases and 9 events make 21 rows. An exact count also catches an invoice listed
    // twice, for instance once for each of its two events. It stops the test, as the loop needs
    // these rows.
    ASSERT_EQ(q.recordCount(), int(casos.size()));
    for (size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].oque);
        // Stops here if the key is not found, since the comparisons would otherwise read another
        // invoice's row.
        ASSERT_TRUE(posiciona(q, chaves[i]));
        for (const auto& [campo, valor] : casos[i].esperado) {
            const QVariant lido = q.fieldByName(campo).value();
            // Numbers go through toFloat, so the numeric type a database returns does not matter.
            // A null is turned into an invalid variant first, so it cannot pass for an expected
            // 0.0.
            if (!valor.isValid())
                EXPECT_TRUE(lido.isNull()) << campo << " = " << lido.toString().toStdString();
            else if (valor.typeId() == QMetaType::Double)
                EXPECT_EQ(lido.isNull() ? QVariant() : QVariant(db::convert::toFloat(lido)), valor) << campo;
            else
                EXPECT_EQ(lido, valor) << campo;
        }
    }
    // The counterpart of the first case, which expects 0 for an invoice without a transfer row.
    ASSERT_TRUE(posiciona(q, chaves[2]));
    EXPECT_EQ(q.fieldByName("TRANSFERENCIA").asInteger(), 1);
}

// Each invoice differs from the plain first one in what a single condition looks at, so a wrong
// list points to the condition that failed. The list is then reopened with other parameters on the
// same data.
TEST_P(NotaEntradaLista, ConditionsOfTheList)
{
    const int aberta = insereNota({.numero = 1});
    const int outraEmpresa = insereNota({.empresa = 2, .numero = 2});
    const int naoPermitida = insereNota({.empresa = 3, .numero = 3});
    const int origemOutra = insereNota({.numero = 4, .origem = "I"});
    insereNota({.numero = 5, .origem = "D"});
    insereNota({.numero = 6, .origem = "R"});
    insereNota({.numero = 7, .origem = "A"});
    const int devolvida = insereNota({.numero = 8, .cliente = 201, .categoria = 2});
    // The row that refers to the invoice is what hides it; the invoice itself has a listed origin
    // and company.
    exec(QStringLiteral("INSERT INTO KAVRO_VEN.DEVOLUCAO_CLIENTE (ID_DEVOLUCAO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA) VALUES (1, %1)").arg(devolvida));
    const int restrita = insereNota({.numero = 9, .categoria = 3});
    const int permitidaAna = insereNota({.numero = 10, .categoria = 5});
    // Entered 200 days ago, well outside the 60-day period used below, yet listed while the date
    // filter is off.
    const int antiga = insereNota({.numero = 11, .diasEntrada = 200});

    auto& f = form();
    // Company 0 asks for all companies the user may see, which is why company 2 appears and
    // company 3 does not.
    abreTudo(f, 0);
    const QList<int> todas = chaves(f.Q_Nota_Entrada);
    for (int hidden : {naoPermitida, origemOutra, devolvida, restrita})
        EXPECT_FALSE(todas.contains(hidden)) << hidden;
    EXPECT_TRUE(todas.contains(outraEmpresa));
    EXPECT_TRUE(todas.contains(permitidaAna));
    // Eleven invoices less the four hidden ones leaves numbers 1, 2, 5, 6, 7, 10 and 11.
    EXPECT_EQ(todas.size(), 7);   // origins M, D, R and A of companies 1 and 2

    abreTudo(f, 2);
    EXPECT_EQ(chaves(f.Q_Nota_Entrada), QList<int>({outraEmpresa}));
    // a company the user may not see lists nothing, even when asked for
    abreTudo(f, 3);
    EXPECT_TRUE(f.Q_Nota_Entrada.isEmpty());

    // the period, unless ELIMINAR_FILTRO_DATA is 1
    db::Query& q = f.Q_Nota_Entrada;
    // Goes back to company 1 after the empty list of company 3; the parameters are then changed
    // with the query closed and take effect on the next open.
    abreTudo(f, 1);
    q.close();
    q.paramByName("eliminar_filtro_data").setAsFloat(0);
    q.paramByName("data_inicial").setAsDate(hoje().addDays(-60));
    q.paramByName("data_final").setAsDate(hoje());
    q.open();
    EXPECT_FALSE(chaves(q).contains(antiga));
    EXPECT_TRUE(chaves(q).contains(aberta));

    // the key section: one invoice whatever the period
    q.close();
    // Takes the invoice's sequential number, not its access key. The period set above still
    // stands, and the 200-day-old invoice is listed all the same.
    q.paramByName("chave").setAsFloat(antiga);
    q.open();
    EXPECT_EQ(chaves(q), QList<int>({antiga}));
    q.close();
    // Zero switches the section off, so the period applies again and the old invoice drops out.
    q.paramByName("chave").setAsFloat(0);
    q.open();
    EXPECT_FALSE(chaves(q).contains(antiga));

    // the imported invoice the XML import reopens the list on
    q.close();
    q.paramByName("eliminar_filtro_data").setAsFloat(1);
    // Narrows the list to one invoice although the other invoices of company 1 pass the remaining
    // conditions.
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(permitidaAna);
    q.open();
    EXPECT_EQ(chaves(q), QList<int>({permitidaAna}));
}

TEST_P(NotaEntradaLista, EachSituationParameterSelectsItsLetters)
{
    // Maps each situation letter to the key of its invoice. The right side of the assignment is
    // evaluated first, so size() is read before the letter is added and the numbers run from 1 to
    // 8.
    std::map<QString, int> porLetra;
    for (const char* letra : {"A", "D", "V", "C", "R", "O", "L", "F"})
        porLetra[letra] = insereNota({.numero = int(porLetra.size()) + 1, .situacao = letra});
    // a warning written off: listed by its letter and by "Fechadas"
    const int baixada = insereNota({.numero = 50, .situacao = "V", .baixaDivergencia = true});

    // "baixada" is not a letter but a marker for the written-off invoice, which must appear under
    // two parameters.
    const std::tuple<const char*, QList<QString>> casos[] = {
        {"aberta", {"A"}},      {"divergente", {"D"}}, {"advertencia", {"V", "baixada"}}, {"cancelada", {"C"}},
        {"denegada", {"R"}},    {"ag_analise", {"O"}}, {"analisado", {"L"}},   {"fechada", {"F", "baixada"}},
    };
    auto& f = form();
    db::Query& q = f.Q_Nota_Entrada;
    for (const auto& [parametro, letras] : casos) {
        SCOPED_TRACE(parametro);
        abreTudo(f);
        q.close();
        // Sets all eight on each round, one to "S" and the rest to "N", so nothing is left over
        // from the round before.
        for (const char* p : {"aberta", "divergente", "advertencia", "cancelada", "denegada", "ag_analise", "analisado", "fechada"})
            q.paramByName(p).setAsString(QString::fromLatin1(p) == QLatin1String(parametro) ? "S" : "N");
        q.open();
        QList<int> esperadas;
        for (const QString& l : letras)
            esperadas << (l == "baixada" ? baixada : porLetra[l]);
        // Sorts the expected keys alone, so the comparison also needs chaves(q) to come in
        // ascending order.
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(chaves(q), esperadas);
    }
}

// Runs the tests above once for each database of the suite.
KAVRO_DB_TEST_SUITE(NotaEntradaLista);
