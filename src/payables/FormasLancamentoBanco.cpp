/*
 * Nine fixed lists of payment forms are kept here as data, and every query reads them through one
 * table built on first use. Each builder returns one combo's items in display order, and each item
 * holds its text, its code and the effects that choosing it calls for; the effects are only
 * described here, not applied. From a bank number or a combo name a caller reaches a table entry,
 * and from a stored text it gets a position in that entry's items. The combo names, the exact
 * texts and the item order therefore tie the functions together and have to change with care.
 */
#include "payables/FormasLancamentoBanco.h"

namespace kavro::payables {

namespace {

using F = EfeitoFormaLancamento;

// g and gi differ only in the last field: g leaves soInsercao false, gi sets it. coluna is kept as
// a bare pointer, so pass string literals, which live as long as the program; a temporary buffer
// would leave the table pointing at freed memory.
EfeitoForma g(const char* coluna, const QVariant& valor) { return {F::Grava, coluna, valor, false}; }
EfeitoForma gi(const char* coluna, const QVariant& valor) { return {F::Grava, coluna, valor, true}; }
EfeitoForma limpa(const char* coluna) { return {F::Limpa, coluna, {}, false}; }
EfeitoForma esvazia(const char* coluna) { return {F::Esvazia, coluna, {}, false}; }
// For these three the action alone implies the columns, so coluna is null. Code that walks the
// effects has to look at tipo before it turns coluna into a string.
const EfeitoForma contribuinte{F::Contribuinte, nullptr, {}, false};
const EfeitoForma contaFornecedor{F::ContaFornecedor, nullptr, {}, false};
const EfeitoForma dadosBancarios{F::DadosBancarios, nullptr, {}, false};

// The text is decoded as UTF-8 because the accents take two bytes: "Crédito em Conta Corrente" is
// 26 bytes but 25 characters. Read as Latin-1 it would become 26 characters and no longer equal
// the stored text. The code is plain ASCII and stays text, so "01" keeps its zero.
ItemFormaLancamento item(const char* texto, const char* codigo, std::vector<EfeitoForma> efeitos = {}, bool eletronico = false)
{
    return {QString::fromUtf8(texto), QLatin1String(codigo), std::move(efeitos), eletronico};
}

// The items follow no code order ("10", "30", "31", "11"). Their place matters all the same, since
// itemFormaLancamento returns it: an item put in the middle shifts the position of those after it.
std::vector<ItemFormaLancamento> itensBrasil()
{
    // A lambda rather than one shared vector, so that each item gets a list of its own to move in.
    // The effect is marked insertion-only through gi. DARF Simples spells the same effect out
    // because it needs two more beside it.
    const auto fin98 = [] { return std::vector<EfeitoForma>{gi("FINALIDADE_DOC", QStringLiteral("98"))}; };
    return {
        item("Crédito em Conta Corrente", "01", {g("CODIGO_BANCO_FORNECEDOR", 1), contribuinte}),
        item("Crédito Administrativo", "02", {esvazia("CONTA_CORRENTE_FORNECEDOR"), esvazia("DIGITO_CONTA_FORNECEDOR"), contribuinte}),
        item("DOC/TED - Documento de Crédito", "03", {contribuinte}),
        item("Cartão Salário", "04", {g("FINALIDADE_DOC", QStringLiteral("30")), contribuinte}),
        item("Crédito em Conta Poupança", "05", {gi("FINALIDADE_DOC", QStringLiteral("20"))}),
        item("OP à disposição", "10", {dadosBancarios}),
        item("Liquidação de Títulos do próprio Banco", "30", fin98()),
        item("Pagamento de Títulos de outros Bancos", "31", fin98()),
        item("Pagamento de Contas e Tributos com Código de Barras", "11", fin98()),
        item("Tributo - DARF Normal", "16", fin98()),
        item("Tributo - GPS (Guia da Previdência Social)", "17", fin98()),
        item("Tributo - DARF Simples", "18",
             {gi("FINALIDADE_DOC", QStringLiteral("98")), gi("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106")), gi("VALOR_RECEITA_BRUTA_ACUMULADA", 0)}),
        item("Tributo - DARJ", "21", fin98()),
        item("Tributo - GARE-SP ICMS", "22", fin98()),
        item("Tributo - GARE-SP DR", "23", fin98()),
        item("Tributo - GARE-SP ITCMD", "24", fin98()),
    };
}

// The two forms paid at the bank itself, "01" and "10", write 356 as the supplier's bank.
// FINALIDADE_DOC "22" is insertion-only for most taxes, but "26" and "27" write it through g,
// without that mark, and the two title settlements, "30" and "31", write "98" instead.
std::vector<ItemFormaLancamento> itensReal()
{
    const auto fin22 = [] { return std::vector<EfeitoForma>{gi("FINALIDADE_DOC", QStringLiteral("22"))}; };
    return {
        item("Crédito em Conta Corrente", "01", {g("CODIGO_BANCO_FORNECEDOR", 356), contribuinte}),
        item("Cheque Pagamento / Administrativo", "02", {esvazia("CONTA_CORRENTE_FORNECEDOR"), esvazia("DIGITO_CONTA_FORNECEDOR"), contribuinte}),
        item("DOC / TED", "03", {contribuinte}),
        item("Recibo (OP à Disposição)", "10",
             {g("CODIGO_BANCO_FORNECEDOR", 356), esvazia("CONTA_CORRENTE_FORNECEDOR"), esvazia("DIGITO_CONTA_FORNECEDOR"), contribuinte}),
        item("Pagamento de Contas e Tributos com Código de Barras", "11"),   // FINALIDADE_DOC by the FGTS box
        item("Tributo - DARF Normal", "16", fin22()),
        item("Tributo - GPS (Guia da Previdência Social)", "17", fin22()),
        item("Tributo - DARF Simples", "18",
             {gi("FINALIDADE_DOC", QStringLiteral("22")), gi("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106")), gi("VALOR_RECEITA_BRUTA_ACUMULADA", 0)}),
        item("Pagamento com Autenticação", "20"),
        item("Tributo - GARE SP ICMS", "22", fin22()),
        item("Tributo - GARE SP DR", "23", fin22()),
        item("Tributo - GARE SP ITCMD", "24", fin22()),
        item("Tributo - IPVA SP", "25", fin22()),
        item("Tributo - Licenciamento SP", "26", {g("FINALIDADE_DOC", QStringLiteral("22"))}),
        item("Tributo - DPVAT SP", "27", {g("FINALIDADE_DOC", QStringLiteral("22")), g("NUMERO_PARCELA_NOTIFICACAO", QStringLiteral("5"))}),
        item("Liquidação de Títulos do Próprio Banco", "30", {g("FINALIDADE_DOC", QStringLiteral("98"))}),
        item("Pagamento de Títulos de Outros Bancos", "31", {g("FINALIDADE_DOC", QStringLiteral("98")), contribuinte}),
        item("TED - Outra Titularidade", "41", {contribuinte}),
        item("TED - Mesma Titularidade", "43", {contribuinte}),
    };
}

// Codes have a meaning only together with their bank: "01" is here a credit to other banks and
// "02" the credit within the bank, while in the other lists with a "01" that code is a credit to a
// current account. Never compare codes across lists.
std::vector<ItemFormaLancamento> itensUnibanco()
{
    // Both effects go through g, so neither is limited to insertion. Tax items set
    // TIPO_CONTRIBUINTE to "1", where the other items of this list carry contribuinte, which
    // clears it.
    const auto tributo = [] { return std::vector<EfeitoForma>{g("TIPO_CONTRIBUINTE", QStringLiteral("1")), g("FINALIDADE_DOC", QStringLiteral("6"))}; };
    // DARF Simples starts from its own copy of the tax effects and adds the revenue code. Of its
    // three effects only the added one is insertion-only.
    auto simples = tributo();
    simples.push_back(gi("CODIGO_RECEITA_TRIBUTO", QStringLiteral("6106")));
    return {
        item("Crédito em Conta Corrente de Outros Bancos (DOC / TED)", "01", {contribuinte, gi("FINALIDADE_DOC", QStringLiteral("2"))}),
        item("Crédito em Conta Corrente do Unibanco", "02",
             {contribuinte, gi("FINALIDADE_DOC", QStringLiteral("2")), gi("CODIGO_COMPENSACAO", QStringLiteral("5")), g("CODIGO_BANCO_FORNECEDOR", 409)}),
        item("OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial", "03",
             {contribuinte, esvazia("FINALIDADE_DOC"), g("CODIGO_BANCO_FORNECEDOR", 409)}),
        item("Ordem Pagamento/Cheque Administrativo", "04", {contribuinte, g("CODIGO_BANCO_FORNECEDOR", 409), gi("FINALIDADE_DOC", QStringLiteral("7"))}),
        item("Liquidação de Títulos do Próprio Banco", "30", {contribuinte}),
        item("Pagamento de Títulos de Outros Bancos", "31", {contribuinte, g("FINALIDADE_DOC", QStringLiteral("9"))}),
        item("Tributo - DARF Simples", "05", simples),
        item("Tributo - DARF Normal", "06", tributo()),
        item("Tributo - GPS (Guia da Previdência Social)", "07", tributo()),
    };
}

// These codes have three digits with a leading zero, so they must stay text: as a number "071"
// would turn into 71. Every item but the cheque sets CODIGO_FILIAL to Null.
std::vector<ItemFormaLancamento> itensCitibank()
{
    return {
        item("DOC COMPE", "071", {limpa("CODIGO_FILIAL")}),
        item("Transf. de fundos de uma conta Citibank para outra conta Citibank", "072", {limpa("CODIGO_FILIAL")}),
        item("Cheque administrativo", "073"),
        item("Pagamento de título bancário (Ficha de Compensação)", "081", {limpa("CODIGO_FILIAL")}),
        item("TED (novo)", "083", {limpa("CODIGO_FILIAL")}),
    };
}

// The capitals belong to the data, because the text is compared with case. Only the cheque and the
// payment order clear the supplier's branch and account, and only the two PIX items write
// FINALIDADE_DOC.
std::vector<ItemFormaLancamento> itensItau()
{
    return {
        item("CRÉDITO EM CONTA CORRENTE NO ITAÚ", "01"),
        item("CHEQUE PAGAMENTO/ADMINISTRATIVO", "02", {contaFornecedor}),
        item("DOC \"C\"", "03"),
        item("CRÉDITO EM CONTA POUPANÇA NO ITAÚ", "05"),
        item("CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE", "06"),
        item("DOC \"D\"", "07"),
        item("ORDEM DE PAGAMENTO À DISPOSIÇÃO", "10", {contaFornecedor}),
        item("PAGAMENTO DE CONCESSIONÁRIAS", "13"),
        item("DARF NORMAL", "16"),
        item("GPS - GUIA DA PREVIDÊNCIA SOCIAL", "17"),
        item("DARF SIMPLES", "18"),
        item("IPTU", "19"),
        item("GARE - SP ICMS", "22"),
        item("IPVA", "25"),
        item("DPVAT", "27"),
        item("GR-PR - COM CÓDIGO DE BARRAS", "28"),
        item("PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ", "30"),
        item("PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS", "31"),
        item("TED - OUTRO TITULAR", "41"),
        item("TED - MESMO TITULAR", "43"),
        item("CARTÃO SALÁRIO", "60"),
        item("PIX TRANSFERÊNCIA", "45", {g("FINALIDADE_DOC", QStringLiteral("20"))}),
        item("PIX QR-CODE", "47", {g("FINALIDADE_DOC", QStringLiteral("20"))}),
    };
}

// The trailing true is the pagamentoEletronico mark. As it comes after the effects, a marked item
// without effects has to pass {} explicitly, as "05" and "20" do. CODIGO_COMPENSACAO is written as
// text, so "000" keeps its three digits.
std::vector<ItemFormaLancamento> itensSantander()
{
    return {
        item("Crédito em Conta Corrente", "01", {g("CODIGO_COMPENSACAO", QStringLiteral("000"))}, true),
        item("Transferências para outros bancos (DOC, TED CIP e TED STR)", "03", {g("CODIGO_COMPENSACAO", QStringLiteral("700"))}, true),
        item("Crédito em Conta Poupança", "05", {}, true),
        item("Ordem de Pagamento/Recibo", "10", {contaFornecedor}, true),
        item("Pagamento de Contas e Tributos com Código de Barras", "11"),
        item("Tributo - DARF Normal", "16"),
        item("Tributo - GPS (Guia da Previdência Social)", "17"),
        item("Tributo - DARF Simples", "18"),
        item("Caixa \"Autenticação\"", "20", {}, true),
        item("Tributo - GARE SP ICMS", "22"),
        item("Tributo - GARE SP DR", "23"),
        item("Tributo - GARE SP ITCMD", "24"),
        item("Tributo - IPVA SP, RS e MG", "25"),
        item("Tributo - LICENCIAMENTO SP, RS e MG", "26"),
        item("Tributo - DPVAT SP, RS e MG", "27"),
        item("Liquidação de Títulos do Próprio Banco", "30"),
        item("Liquidação de Títulos outros Bancos", "31"),
        item("Ordem de Crédito por Teleprocessamento - OCT", "35"),
    };
}

// The trailing tab takes part in the comparison: "Cartão Salário" has 14 characters, the item has
// 15, and the short form finds nothing. Trimming or tidying these literals would cut the link to
// rows already stored.
std::vector<ItemFormaLancamento> itensBradescoCnab240()
{
    // The stored texts end with a tab, but for the four marked below; the first and the two TED items
    // have a blank before it.
    return {
        item("Cadastro de favorecidos \t", "99"),
        item("Cartão Salário\t", "04"),
        item("Cheque Pagamento / Administrativo\t", "02", {contaFornecedor}),
        item("Crédito em Conta Corrente\t", "01"),
        item("Crédito em Conta Poupança\t", "05"),
        item("Débito em Conta Corrente\t", "50"),
        item("Depósito Judicial em Conta Corrente\t", "71"),
        item("Depósito Judicial em Poupança\t", "72"),
        item("DOC/TED\t", "03"),
        item("Extrato de Conta Corrente\t", "40"),
        item("Extrato de Conta Investimento\t", "73"),
        item("Extrato para Gestão de Caixa\t", "70"),
        item("Liquidação de Títulos do Próprio Banco", "30"),
        item("OP à Disposição\t", "10"),
        item("Pagamento com Autenticação\t", "20"),
        item("Pagamento de Contas e Tributos com Código de Barras\t", "11"),
        item("Pagamento de Títulos de Outros Bancos", "31"),
        item("Pix QR-CODE", "47"),
        item("Pix Transferência", "45"),
        item("TED - Mesma Titularidade \t", "43"),
        item("TED - Outra Titularidade \t", "41"),
        item("TED para Transferência de Conta Investimento\t", "44"),
        item("Tributo - DARF Normal\t", "16"),
        item("Tributo - DARF Simples\t", "18"),
        item("Tributo - DARJ\t", "21"),
        item("Tributo - DPVAT\t", "27"),
        item("Tributo - GARE-SP DR\t", "23"),
        item("Tributo - GARE-SP ICMS\t", "22"),
        item("Tributo - GARE-SP ITCMD\t", "24"),
        item("Tributo - GPS (Guia da Previdência Social)\t", "17"),
        item("Tributo - IPTU - Prefeituras\t", "19"),
        item("Tributo - IPVA\t", "25"),
        item("Tributo - Licenciamento\t", "26"),
    };
}

// Bank 237 has this list and the CNAB 240 one, and their codes disagree: "05" is the real-time
// credit to a current account here and the credit to a savings account there. A code of this bank
// can be read only with its layout.
std::vector<ItemFormaLancamento> itensPagfor()
{
    return {
        item("Crédito Conta Corrente", "01", {esvazia("INSTRUCAO"), gi("TIPO_DOCUMENTO", QStringLiteral("05"))}),
        item("Cheque OP - Ordem Pagamento", "02"),
        item("DOC - Documento Ordem de Crédito", "03"),
        item("Crédito Conta Corrente Real Time", "05"),
        item("TED CIP", "07", {gi("CAMPO_LIVRE", QStringLiteral("C"))}),
        item("TED STR", "08"),
        item("Título de Terceiro (Boleto Bancário)", "31"),
        item("Rastreamento de Titulo (DDA)", "30"),
    };
}

// The last item's text is a single blank, at position 8; since texts are compared untrimmed, a
// stored blank selects it. TIPO_CONTA 1 is insertion-only for the current account, whereas the
// savings account writes 2 without that mark.
std::vector<ItemFormaLancamento> itensHsbc()
{
    return {
        item("Crédito Conta Corrente", "01", {gi("TIPO_CONTA", 1)}),
        item("Crédito Administrativo", "02"),
        item("DOC - Documento de Crédito", "03"),
        item("Crédito em Conta Poupança", "05", {g("TIPO_CONTA", 2)}),
        item("Emissão de Cheque Salário", "07"),
        item("Arrecadação de Tributos Federais", "34", {g("FINALIDADE_DOC", QStringLiteral("95"))}),
        item("Liquidação de Títulos em Carteira de Cobrança no HSBC", "30", {g("TIPO_CONTA", 1), g("FINALIDADE_DOC", QStringLiteral("1"))}),
        item("Liquidação de Títulos em Carteira em outros Bancos", "31",
             {{F::LimpaBanco399, nullptr, {}, false}, g("TIPO_CONTA", 1), g("FINALIDADE_DOC", QStringLiteral("1"))}),
        item(" ", ""),
    };
}

} // namespace

// The table is built once, at the first call, and is const from then on. References and pointers
// into it, such as those the look-ups below return, stay valid until the program ends and must not
// be deleted.
const std::vector<EscolhaFormaLancamento>& escolhasFormaLancamento()
{
    // The combo names are unique, but 237 stands twice. A plain search by bank would always stop
    // at DBComboBox1, which is why escolhaDoBanco settles that bank before it searches.
    static const std::vector<EscolhaFormaLancamento> e = {
        {"dbFormaLancamento", "1", "TabBrasil", itensBrasil()},
        {"dbFormaLancamentoSantander", "33", "TabSantander", itensSantander()},
        {"DBComboBox1", "237", "TabBradesco", itensPagfor()},
        {"DBCBFormaLancamentoBradesco", "237", "TabBradescoCNAB240", itensBradescoCnab240()},
        {"dbFormaLancamentoItau", "341", "TabItau", itensItau()},
        {"dbFormaLancamentoReal", "356", "TabReal", itensReal()},
        {"DBComboBox2", "399", "TabHSBC", itensHsbc()},
        {"dbFormaLancamentoUnb", "409", "TabUnibanco", itensUnibanco()},
        {"dbFormaLancamentoCtb", "745", "TabCitibank", itensCitibank()},
    };
    return e;
}

// The name is compared exactly, with case. An unknown combo gives nullptr, so callers have to test
// the result before they use it.
const EscolhaFormaLancamento* escolhaFormaLancamento(const QString& combo)
{
    for (const EscolhaFormaLancamento& e : escolhasFormaLancamento())
        if (combo == QLatin1String(e.combo))
            return &e;
    return nullptr;
}

const EscolhaFormaLancamento* escolhaDoBanco(const QString& banco, const QString& leiautePagfor)
{
    // Blanks around the bank are dropped, but the digits are compared as text: " 33 " finds
    // Santander, "033" finds nothing.
    const QString b = banco.trimmed();
    // The layout has to equal "CNAB 240" to the character; any other value, an empty one included,
    // leads to the Pagfor combo.
    if (b == QLatin1String("237"))
        return escolhaFormaLancamento(leiautePagfor == QLatin1String("CNAB 240") ? QStringLiteral("DBCBFormaLancamentoBradesco") : QStringLiteral("DBComboBox1"));
    // With 237 already settled, each bank left stands once in the table, so the first match is the
    // only one.
    for (const EscolhaFormaLancamento& e : escolhasFormaLancamento())
        if (b == QLatin1String(e.banco))
            return &e;
    return nullptr;
}

// The texts keep the order of itens, so a position in this list is also a position in the entry's
// items. An unknown combo gives an empty list.
QStringList textosFormaLancamento(const QString& combo)
{
    QStringList t;
    if (const EscolhaFormaLancamento* e = escolhaFormaLancamento(combo))
        for (const ItemFormaLancamento& i : e->itens)
            t << i.texto;
    return t;
}

// The comparison is exact, with case and blanks. "Cheque OP - Ordem Pagamento" in DBComboBox1
// gives 1; an unknown combo gives -1 just as an unknown text does, because its list is empty. Test
// for -1 before indexing itens.
int itemFormaLancamento(const QString& combo, const QString& texto)
{
    return textosFormaLancamento(combo).indexOf(texto);
}

// The names repeat those in the table, as do the two in escolhaDoBanco: a combo renamed there has
// to be renamed here too. The CNAB 240 combo of bank 237 is not among them.
bool comboDescartaTeclas(const QString& combo) { return combo == QLatin1String("DBComboBox1") || combo == QLatin1String("DBComboBox2"); }

} // namespace kavro::payables
