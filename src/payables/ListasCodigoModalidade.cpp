/*
 * Holds the fixed tables of codes and captions that the coded columns of a payment row draw on,
 * and finds a table by its name. montaListasCodigo builds the whole set, listasCodigos keeps that
 * one set until the program ends, and listaCodigos searches it and hands out a pointer into it.
 * The set is reachable only through const access, so such pointers stay valid while the program
 * runs. Codes are text, not numbers, so a leading zero is part of the code.
 */
#include "payables/ListasCodigoModalidade.h"

namespace kavro::payables {

namespace {

// Works in stages: the initializer list first, then push_back for further lists, and at the end
// one list derived from an earlier one. The position of a list matters for that derivation alone,
// since listaCodigos goes by name.
std::vector<ListaCodigos> montaListasCodigo()
{
    // A code can be read only together with its list: "1" is CNPJ in L-CTR1 but CPF in L-CTR2, and
    // "2" is the reverse. Widths differ too, as "01" in L-SERV against "1" in L-UNB-SERV. Entries
    // are not sorted by code (in L-BB-SERV "22" follows "98"), so a search in a list must not
    // assume an order.
    std::vector<ListaCodigos> l = {
        {"L-PES", {{"F", "Física"}, {"J", "Jurídica"}}},
        {"L-CMP", {{"700", "DOC"}, {"018", "TED"}}},
        {"L-CTR1", {{"1", "CNPJ"}, {"2", "CPF"}, {"3", "NIT / PIS / PASEP"}, {"4", "CEI"}, {"6", "NB"}, {"7", "Nº do Título"}, {"8", "DEBCAD"},
                    {"9", "REFERÊNCIA"}}},
        {"L-CTR2", {{"2", "CNPJ"}, {"1", "CPF"}, {"3", "NIT / PIS / PASEP"}, {"4", "CEI"}, {"6", "NB"}, {"7", "Nº do Título"}, {"8", "DEBCAD"},
                    {"9", "REFERÊNCIA"}}},
        {"L-TRIB", {{"14", "Consulta de Tributos a pagar"}, {"22", "Pagamento de Contas, Tributos e Impostos"}, {"90", "Pagamento Benefícios"},
                    {"98", "Pagamentos Diversos"}}},
        {"L-DUP", {{"20", "Pagamento Fornecedores"}, {"98", "Pagamentos Diversos"}, {"22", "Tributos"}}},
        {"L-TRIB2", {{"22", "Pagamento de Tributos"}, {"90", "Pagamento Benefícios"}, {"98", "Pagamentos Diversos"}}},
        {"L-SERV", {{"01", "Crédito em Conta"}, {"02", "Pagamento de Aluguel/Condomínio"}, {"03", "Pagamento de Duplicata/Títulos"},
                    {"04", "Pagamento de Dividendos"}, {"05", "Pagamento de Mensalidade Escolar"}, {"06", "Pagamento de Salários"},
                    {"07", "Pagamento a Fornecedores"}, {"08", "Operações de Câmbios/Fundos/Bolsa de Valores"},
                    {"09", "Repasse de Arrecadação/Pagamento de Tributos"}, {"10", "Transferência Internacional em Real"},
                    {"11", "DOC para Poupança"}, {"12", "DOC para Depósito Judicial"}, {"13", "Outros"}, {"16", "Pagamento de bolsa auxílio"},
                    {"17", "Remuneração à cooperado"}, {"18", "Pagamento de honorários"},
                    {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"}}},
        {"L-ITAU", {{"10", "Dividendos"}, {"15", "Debêntures"}, {"20", "Fornecedores"}, {"22", "Tributos"}, {"30", "Salários"},
                    {"40", "Fundos De Investimentos"}, {"50", "Sinistros De Seguros"}, {"60", "Despesas Viajante Em Trânsito"},
                    {"80", "Representantes Autorizados"}, {"90", "Benefícios"}, {"98", "Diversos"}}},
        {"L-SANT", {{"03", "Bloqueto Eletrônico"}, {"10", "Pagamento Dividendos"}, {"14", "Consulta de Tributos a Pagar"},
                    {"20", "Pagamento Fornecedor"}, {"22", "Pagamento de Contas, Tributos e Impostos"}, {"29", "Alegação do Sacado"},
                    {"50", "Pagamento Sinistros Segurados"}, {"60", "Pagamento Despesas Viajante em Trânsito"}, {"70", "Pagamento Autorizado"},
                    {"75", "Pagamento Credenciados"}, {"80", "Pagamento Representantes/Vendedores"}, {"90", "Pagamento Benefícios"},
                    {"98", "Pagamentos Diversos"}}},
        {"L-PIXC", {{"01", "Conta Corrente"}, {"02", "Conta Pagamento"}, {"03", "Conta Poupança"}}},
        {"L-CC12", {{"1", "1 - Conta Corrente"}, {"2", "2 - Poupança"}}},
        {"L-PARC", {{"1", "Parcela Única com Desconto"}, {"2", "Parcela Única sem Desconto"}, {"3", "Parcela Nº 1"}, {"4", "Parcela Nº 2"},
                    {"5", "Parcela Nº 3"}, {"6", "Parcela Nº 4"}, {"7", "Parcela Nº 5"}, {"8", "Parcela Nº 6"}}},
        {"L-DOCP", {{"01", "01- Nota Fiscal / Fatura"}, {"02", "02 - Fatura"}, {"03", "03 - Nota Fiscal"}, {"04", "04 - Duplicata"},
                    {"05", "05 - Outros"}}},
        // the banks' own groups
        {"L-BB-SERV", {{"20", "Pagamento Fornecedor"}, {"30", "Pagamento Salários"}, {"50", "Pagamento Sinistros Segurados"},
                       {"60", "Pagamento Despesas Viajante em Trânsito"}, {"70", "Pagamento Autorizado"}, {"75", "Pagamento Credenciados"},
                       {"80", "Pagto Representantes/Vendedores Autorizados"}, {"90", "Pagamento Benefícios"}, {"98", "Pagamento Diversos"},
                       {"22", "Pagamento de Contas, Tributos e Impostos"}}},
        {"L-REAL-SERV", {{"03", "Bloqueto Eletrônico"}, {"10", "Pagamento Dividendos"}, {"14", "Consulta de Tributos a pagar"},
                         {"20", "Pagamento Fornecedor"}, {"22", "Pagamento de Contas, Tributos e Impostos"}, {"29", "Alegação do Sacado"},
                         {"30", "Pagamento Salários"}, {"50", "Pagamento Sinistros Segurados"}, {"60", "Pagamento Despesas Viajante em Trânsito"},
                         {"70", "Pagamento Autorizado"}, {"75", "Pagamento Credenciados"}, {"80", "Pagamento Representantes/Vendedores Autorizados"},
                         {"90", "Pagamento Benefícios"}, {"98", "Pagamentos Diversos"}}},
        {"L-SANT-CONTA", {{"CC", "1 - Conta Corrente"}, {"PP", "2 - Poupança"}}},
        {"L-SANT-CMP", {{"018", "TED CIP"}, {"810", "TED STR"}, {"700", "DOC"}, {"888", "TED CIP ou STR"}}},
        {"L-UNB-CMP", {{"5", "DOC"}, {"7", "TED"}, {"8", "TED Especial"}}},
        {"L-UNB-SERV", {{"1", "Pagamento Salários"}, {"2", "Pagamento de Fornecedores"}, {"3", "Pagamento de Terceiros"}, {"4", "Seviços"},
                        {"7", "Ordem de Pagamento"}, {"8", "Cheque Administrativo"}}},
        {"L-PAGFOR-DOCTED", {{"C", "C (Outra Titularidade)"}, {"D", "D (Mesma Titularidade)"}}},
        {"L-BANRISUL-CMP", {{"700", "DOC"}, {"018", "TED"}, {"009", "PIX"}}},
        {"L-SAFRA-CMP", {{"01", "DOC"}, {"02", "TED"}, {"03", "CC"}}},
        {"L-SAFRA-OCORRENCIA", {{"01", "Inclusão"}, {"02", "Alteração"}, {"03", "Exclusão"}, {"04", "Autorização"}, {"05", "Bloqueio"},
                                {"06", "Desbloqueio"}}},
        {"L-SAFRA-DOC", {{"DUP", "Duplicata"}, {"NF", "Nota Fiscal"}, {"REC", "Recibo"}, {"NFF", "NFF"}, {"BLQ", "Bloqueto"}, {"OUT", "Outros"},
                         {"NP", "Nota Promissória"}}},
    };
    // The release forms' own groups of HSBC and the Pagfor DOC page, and the PIX key types.
    l.push_back({"L-HSBC-SERV", {{"10", "Pagamento de Dividendos"}, {"20", "Pagamento de Fornecedores"}, {"22", "Paramento de Tributos de Impostos"},
                                 {"34", "Pagamento de Empréstimos"}, {"36", "Pagamento de Comissões"}, {"40", "Pagamento de Lojistas"},
                                 {"60", "Pagamento Despesas Viajante em Trânsito"}, {"61", "Pag. Adiantamento/Acerto despesa de Viagens"},
                                 {"62", "Reembolso de Despesas"}, {"70", "Reembolso Autorizado"},
                                 {"90", "Pagamento de Benefícios (Complementação Aposentaria/Pensão)"}, {"91", "Pagamento Assistência Médica/Odontológica"},
                                 {"92", "Pagamento PIS/PASEP"}, {"95", "Pagamento da Guia da Previdência Social"}, {"30", "Pagamento Salário"},
                                 {"31", "Pagamento Adiantamento Salário"}, {"32", "Pagamento Décimo Terceiro"}, {"33", "Pagamento de Férias"},
                                 {"39", "Pagamento Aposentadoria/Outras"}}});
    // Close to L-SERV in its captions but not interchangeable with it. The codes below 10 have no
    // leading zero here, and "13" is Pensão Alimentícia here but Outros in L-SERV, while Outros is
    // "99" in this list.
    l.push_back({"L-PAGFOR-FIN", {{"1", "Crédito em Conta Corrente"}, {"2", "Pagamento de Aluguel/Condomínios"}, {"3", "Pagamento de Duplicatas/Títulos"},
                                  {"4", "Pagamento de Dividendos"}, {"5", "Pagamento de Mensalidades Escolares"}, {"6", "Pagamento de Salários"},
                                  {"7", "Pagamento de Fornec/Honor."}, {"8", "Operações de Câmbio/Fundos/Bolsa Valores"}, {"9", "Repasse Arrec./Pagto Tributos"},
                                  {"10", "Transferência Internac. em Reais"}, {"11", "DOC/TED para Poupança"}, {"12", "DOC/TED para Depósito Judicial"},
                                  {"13", "Pensão Alimentícia"}, {"14", "Restituição de Imposto de Renda"}, {"99", "Outros"}}});
    // Two of the codes of L-PAGFOR-FIN. The caption of "12" is DOC here and DOC/TED there, so
    // filtering the longer list would not give the same text.
    l.push_back({"L-PAGFOR-FIND", {{"1", "Crédito em Conta Corrente"}, {"12", "DOC para Depósito Judicial"}}});
    // The second digit gives the kind of account and the first tells individual from joint: "01"
    // and "11" are current accounts, "02" and "12" savings, "03" and "13" judicial deposits.
    l.push_back({"L-PAGFOR-CONTA", {{"01", "Conta Corrente Individual"}, {"02", "Conta Poupança Individual"},
                                    {"03", "Cota Depósito judicial/Dep. consignação Individual"}, {"11", "Conta Corrente Conjunta"},
                                    {"12", "Conta Poupança Conjunta"}, {"13", "Conta depósito judicial/Dep. consignação conjunta"}}});
    // The save rules compare these codes literally: "02" makes verificaChaveEmail look for an "@",
    // and "03" makes verificaChaveCpfCnpj reduce the key to its digits. A code changed here alone
    // would switch those checks off.
    l.push_back({"L-PIX-CHAVE", {{"01", "Telefone"}, {"02", "E-mail"}, {"03", "CPF/CNPJ"}, {"04", "Chave Aleatória"}}});
    // L-PIX-CHAVE with "05" added, for bank data in place of a key. regrasGravacaoBanrisul accepts
    // a row of that type with an empty CHAVE_PIX.
    l.push_back({"L-PIX-CHAVE-41", {{"01", "Telefone"}, {"02", "E-mail"}, {"03", "CPF/CNPJ"}, {"04", "Chave Aleatória"}, {"05", "Dados Bancários"}}});
    l.push_back({"L-LEIAUTE", {{"0", "Código de Barra"}, {"1", "Linha Digitável"}}});
    // Index 12 is L-PARC, counting from 0 at L-PES. A list added or removed ahead of it in the
    // initializer shifts the index, and the derived list would then start from the wrong one. This
    // is a copy, so L-PARC keeps its eight entries and the derived list ends with nine.
    ListaCodigos parcDpvat = l[12];
    parcDpvat.nome = "L-PARC-DPVAT";
    // Goes to the front so that "0" stands before "1"; push_back would put it after "8".
    parcDpvat.itens.insert(parcDpvat.itens.begin(), {"0", "Pagamento de DPVAT"});
    // push_back may move the elements of l to new storage, which is one more reason to work on a
    // copy: a reference to l[12] could dangle after it.
    l.push_back(parcDpvat);
    return l;
}

} // namespace

const std::vector<ListaCodigos>& listasCodigos()
{
    // A static local is built on the first call and reused afterwards, and the language makes
    // concurrent first callers wait for that build. It also works when called during the start-up
    // of other globals, where a namespace-level vector might not be built yet.
    static const std::vector<ListaCodigos> l = montaListasCodigo();
    return l;
}

// A linear scan with an exact, case-sensitive match: "L-PES" is found, "l-pes" is not. The result
// points into the shared set, so the caller does not own it and must not delete it.
const ListaCodigos* listaCodigos(const QString& nome)
{
    // The loop variable has to stay a reference. With a copy, the address returned below would
    // belong to a local that is gone after the return.
    for (const ListaCodigos& l : listasCodigos())
        if (nome == QLatin1String(l.nome))
            return &l;
    // Unknown and empty names both end here, so the caller must test the pointer before reading
    // itens.
    return nullptr;
}

} // namespace kavro::payables
