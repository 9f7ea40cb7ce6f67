// The fixed-list banks' pages per release form, as data: the page a code shows, its favoured panels,
// its tax panels and period caption, the row writes and the "then, for any code" rules of each bank.
// Controls the later units add (choosers, bank fields, look-ups) take their place in these tables.
#include "payables/AbasBancoModalidade.h"

namespace kavro::payables {

namespace {

// Inalterados leaves both favoured panels as they are, Ambos shows both, SoNome shows
// pnlFavorecido and hides pnlDadosFavorecido, Nenhum hides both.
enum class FavorecidosAba { Inalterados, Ambos, SoNome, Nenhum };
// Item has two uses: in an effect it sets the chosen item of a group, in a rule it names the one
// item that takes the rule's true or false.
enum class PropriedadeAba { Visivel, Habilitado, Item };

// For Item only `item` is read and `valor` has no effect; for the other two properties it is the
// reverse. So {"cxDBRG_itau_pix", I, true, 2} chooses item 2.
struct EfeitoAba {
    const char* controle;
    PropriedadeAba propriedade;
    bool valor;
    int item = -1;
};

// With soInsercao the value is written only while the row is being inserted, so an existing row
// keeps what it has.
struct EscritaAba {
    const char* coluna;
    const char* valor;   // nullptr: cleared
    bool soInsercao;
};

// One line of a bank's table: the codes it answers for and what it shows.
struct LinhaPaginaAba {
    // The tables fill these members by position. A member added or moved in the middle would shift
    // the values of the rows below, so new ones belong at the end with a default.
    QStringList codigos{};
    // May be nullptr when a row only shows further tabs. Together with nenhumaAtiva the named tab
    // is made visible without becoming the active page.
    const char* pagina = nullptr;          // made active, its tab shown
    FavorecidosAba favorecidos = FavorecidosAba::Inalterados;
    // When false the tax panels are left untouched. When true with an empty `paineis`, as in the
    // rows for code 11, all of the bank's tax panels are hidden.
    bool tributo = false;                  // the tax panels below shown, the bank's others hidden
    QStringList paineis{};
    // nullptr leaves the caption that was there before, as for code 19 of bank 356.
    const char* exercicio = nullptr;       // the period label's caption
    bool gradeBoleto = false;
    QStringList mostra{};                  // further tabs shown
    QStringList mantem{};                  // tabs that keep their state
    const char* legendaPagina = nullptr;   // "%1": the Santander release-form text
    std::vector<EfeitoAba> efeitos{};
    std::vector<EscritaAba> escritas{};
    // Names handed to ModeloAbasBanco::chama in this order, after the slip grid and before the
    // row's effects.
    QStringList chamadas{};
    bool fgts = false;                     // 11 of banks 1 and 356: the tax tab and FGTS panel follow PAGAMENTO_FGTS
    bool nenhumaAtiva = false;             // the row's tabs change, no page is made active
};

// A "for any code" rule: the property is `dentro` when the code is in the set, the opposite otherwise.
struct RegraCodigoAba {
    QString controle;
    PropriedadeAba propriedade;
    // Read only when the property is Item; the other rules carry -1.
    int item;
    bool dentro;
    QStringList codigos{};
};

struct BancoTabelado {
    // The key of the lookup in configuraBancoTabelado. It is the bank's code except for 237, which
    // has two tables, "237C" and "237P", chosen by the layout.
    const char* codigo;
    const char* aba;            // the bank's tab sheet
    const char* sufixo;         // of its panels
    QStringList paineisTributo; // every tax panel of the bank
    std::vector<LinhaPaginaAba> linhas;
    std::vector<RegraCodigoAba> regras;
};

constexpr auto V = PropriedadeAba::Visivel;
constexpr auto H = PropriedadeAba::Habilitado;
constexpr auto I = PropriedadeAba::Item;
using F = FavorecidosAba;

const QString exDia = QStringLiteral("Exercício (DDMMAAAA)");

// The panel of a bank by its prefix (the Real tab's period and the Itaú payment code go without suffix).
QString nomePainel(const QString& prefixo, const QString& sufixo)
{
    // Every other name gets the suffix: pnlReceitaTributo of Real becomes pnlReceitaTributoReal,
    // while its pnlDataExercicio stays bare.
    if (sufixo == QLatin1String("Real") && prefixo == QLatin1String("pnlDataExercicio"))
        return prefixo;
    if (sufixo == QLatin1String("Itau") && prefixo == QLatin1String("pnlCodigoPagamento"))
        return prefixo;
    return prefixo + sufixo;
}

QString rotuloExercicio(const QString& sufixo)
{
    return sufixo == QLatin1String("Real") ? QStringLiteral("lblExercicio") : QStringLiteral("lblExercicio") + sufixo;
}

// The supplier's branch and account edits of a bank (branch, branch digit, account, account digit).
QStringList contaFornecedor(const QString& sufixo, bool agencia = true)
{
    // The names start with the three letters "dbe", which regrasItauBradesco relies on to derive
    // the label names.
    QStringList r;
    if (agencia)
        r << QStringLiteral("dbeAgenciaForn") + sufixo << QStringLiteral("dbeDigitoAgenciaForn") + sufixo;
    r << QStringLiteral("dbeContaForn") + sufixo << QStringLiteral("dbeDigitoContaForn") + sufixo;
    return r;
}

// A row with `tributo` sets just the panels listed here. A panel named in a row but missing from
// its bank's list would not be shown.
const QStringList paineisTributoCompleto = {"pnlFGTS", "pnlDataExercicio", "pnlParcelaTributo", "pnlReceitaTributo",
                                            "pnlValorOutrasEntidades", "pnlIeTributo", "pnlDividaAtivaTributo",
                                            "pnlTipoServicoTributo"};
// Has no pnlFGTS, so a row with `fgts` is not meant for the banks that use this list without
// adding the panel here.
const QStringList paineisTributoItau = {"pnlDataExercicio", "pnlParcelaTributo", "pnlReceitaTributo", "pnlValorOutrasEntidades",
                                        "pnlIeTributo", "pnlDividaAtivaTributo", "pnlTipoServicoTributo", "pnlCodigoPagamento",
                                        "pnlNumReferencia", "pnlHonorario"};

// The tax rows shared by Itaú and Bradesco CNAB 240.
std::vector<LinhaPaginaAba> linhasTributoItauBradesco(const char* pagina)
{
    // The rows keep the pointer `pagina` in tables that last as long as the program, so it has to
    // be a string literal.
    return {
        {{"16"}, pagina, F::SoNome, true, {"pnlDataExercicio", "pnlValorOutrasEntidades", "pnlCodigoPagamento", "pnlNumReferencia", "pnlTipoServicoTributo"}, "Exercício (DDMMAAAA)"},
        {{"17"}, pagina, F::SoNome, true, {"pnlDataExercicio", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"}, "Exercício (MMAAAA)"},
        {{"18"}, pagina, F::SoNome, true, {"pnlDataExercicio", "pnlReceitaTributo", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"}, "Exercício (DDMMAAAA)"},
        {{"22"}, pagina, F::SoNome, true, {"pnlDataExercicio", "pnlParcelaTributo", "pnlIeTributo", "pnlDividaAtivaTributo", "pnlHonorario", "pnlTipoServicoTributo"}, "Exercício (MMAAAA)"},
    };
}

// The service-type matrix of Itaú and Bradesco CNAB 240: item, codes for Itaú, codes for Bradesco. The
// ninth item takes the second of the two sets the set-up computes for it; later items keep the design.
struct ItemServicoAba {
    int item;
    QStringList itau, bradesco;
};
const std::vector<ItemServicoAba>& matrizServico()
{
    // Where the banks differ: code 60 is only in item 4 of Itaú, code 04 only in item 4 of
    // Bradesco, and codes 06 and 07 are in item 2 for Itaú alone. A change for one bank must not
    // be copied to the other column unchecked.
    static const std::vector<ItemServicoAba> m = {
        {0, {"01", "02", "03", "05", "10", "41"}, {"01", "02", "03", "05", "10", "41"}},
        {1, {"01", "02", "03", "10", "41"}, {"01", "02", "03", "10", "41"}},
        {2, {"01", "02", "03", "05", "06", "07", "10", "13", "30", "31", "41", "43"}, {"01", "02", "03", "05", "10", "30", "31", "41", "43"}},
        {3, {"16", "17", "18", "19", "21", "22", "25", "27", "28", "29"}, {"16", "17", "18", "19", "21", "22", "25", "27"}},
        {4, {"01", "02", "03", "10", "41", "60"}, {"01", "02", "03", "04", "10", "41"}},
        {5, {"01", "02", "03", "05", "10", "41"}, {"01", "02", "03", "05", "10", "41"}},
        {6, {"01", "02", "03", "10", "41"}, {"01", "02", "03", "10", "41"}},
        {7, {"01", "02", "03", "10", "41"}, {"01", "02", "03", "10", "41"}},
        {8, {"01", "02", "03", "05", "06", "07", "10", "13", "30", "31", "41", "43"}, {"01", "02", "03", "05", "06", "10", "30", "31", "41", "43"}},
    };
    return m;
}

// What Itaú and Bradesco CNAB 240 share after their page rows.
std::vector<RegraCodigoAba> regrasItauBradesco(const QString& sufixo, bool itau)
{
    std::vector<RegraCodigoAba> r;
    // With `dentro` false the listed codes turn the control off: code 02 disables the supplier's
    // branch and account edits, code 01 enables them.
    for (const QString& e : contaFornecedor(sufixo)) {
        r.push_back({e, H, -1, false, {"02", "10"}});
        // The label of an edit has the same name behind another prefix: dbeContaFornItau gives
        // lblContaFornItau. The replacement is made on a copy, as `e` is const.
        r.push_back({QString(e).replace(0, 3, QStringLiteral("lbl")), H, -1, false, {"02", "10"}});
    }
    const QString grupo = QStringLiteral("rgTipoServico") + sufixo;
    // Each of the items 0 to 8 gets its own rule, so a code found in none of the sets, such as 45,
    // turns all nine false.
    for (const ItemServicoAba& i : matrizServico())
        r.push_back({grupo, I, i.item, true, itau ? i.itau : i.bradesco});
    const QString dup = QStringLiteral("rgTipoServicoDup") + sufixo;
    // Item 0 is the only one of the three that differs by bank: code 13 counts for Itaú and not
    // for Bradesco, whereas items 1 and 2 use the same codes for both.
    r.push_back({dup, I, 0, true, itau ? QStringList{"13", "30", "31"} : QStringList{"30", "31"}});
    r.push_back({dup, I, 1, true, {"13", "30", "31"}});
    r.push_back({dup, I, 2, true, {"19", "28"}});
    return r;
}

const std::vector<BancoTabelado>& bancosTabelados()
{
    // Built at the first call and shared from then on, hence const. Rows and rules are applied in
    // the order written here, and the texts held as const char* are literals, so their pointers
    // stay valid.
    static const std::vector<BancoTabelado> bancos = [] {
        std::vector<BancoTabelado> b;
        // Banco do Brasil
        b.push_back({"1", "TabBrasil", "BB", paineisTributoCompleto,
            {
                {{"01", "02", "03", "04", "05", "10"}, "TabCreditoCCBB", F::Ambos},
                {{"30", "31"}, "TabDupBancariaBB", F::Ambos, false, {}, nullptr, true},
                {{"11"}, "TabDupBancariaBB", F::SoNome, true, {}, nullptr, true, {}, {}, nullptr, {}, {}, {}, true},
                {{"16"}, "TabTributoBB", F::Nenhum, true, {"pnlDataExercicio", "pnlValorOutrasEntidades"}, "Exercício (DDMMAAAA)"},
                {{"17"}, "TabTributoBB", F::Nenhum, true, {"pnlDataExercicio", "pnlValorOutrasEntidades"}, "Exercício (MMAAAA)"},
                {{"18"}, "TabTributoBB", F::Nenhum, true, {"pnlDataExercicio", "pnlReceitaTributo", "pnlValorOutrasEntidades"}, "Exercício (MMAAAA)"},
                {{"21"}, "TabTributoBB", F::Nenhum, true, {"pnlDataExercicio", "pnlIeTributo"}, "Exercício (MMAAAA) / N° Parcela"},
                {{"22", "23", "24"}, "TabTributoBB", F::Nenhum, true,
                 {"pnlDataExercicio", "pnlParcelaTributo", "pnlValorOutrasEntidades", "pnlIeTributo", "pnlDividaAtivaTributo"}, "Exercício (MMAAAA)"},
            },
            {
                {"dbeCodBancoForn", H, -1, false, {"10"}},
                {"dbeAgenciaFornBB", H, -1, false, {"02", "10"}},
                {"dbeDigitoAgenciaFornBB", H, -1, false, {"02", "10"}},
                {"dbeContaFornBB", H, -1, false, {"02", "10"}},
                {"dbeDigitoContaFornBB", H, -1, false, {"02", "10"}},
                {"rgTipoServicoBB", I, 0, false, {"05"}},
                {"rgTipoServicoDupBB", H, -1, false, {"30", "31"}},
                {"pnlTipoServPagBB", V, -1, false, {"04"}},
                {"ckPagFGTSBB", V, -1, true, {"11"}},
            }});
        // Banco Real
        const QStringList paineisReal = {"pnlDataExercicio", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"};
        // Codes 16 and 17 show the same panels and differ in the period caption and in the
        // reference field, enabled for 16 and disabled for 17. Codes 25 to 27 share the page
        // TabIpvaReal, where a rule below hides pnlParcelaIpvaReal for 27 alone.
        b.push_back({"356", "TabReal", "Real", paineisTributoCompleto,
            {
                {{"01", "02", "03", "10", "20", "41", "43"}, "TabCreditoCCReal", F::Ambos},
                {{"30", "31"}, "TabDupBancariaReal", F::Ambos, false, {}, nullptr, true},
                {{"11"}, "TabDupBancariaReal", F::SoNome, true, {}, nullptr, true, {}, {}, nullptr, {}, {}, {}, true},
                {{"16"}, "TabTributoReal", F::Nenhum, true, paineisReal, "Exercício (\"DDMMAAAA\")", false, {}, {}, nullptr,
                 {{"lblReferenciaTributo", H, true}, {"dbeReferenciaTributo", H, true}}},
                {{"17"}, "TabTributoReal", F::Nenhum, true, paineisReal, "Exercício (\"MMAAAA\")", false, {}, {}, nullptr,
                 {{"lblReferenciaTributo", H, false}, {"dbeReferenciaTributo", H, false}}},
                {{"18"}, "TabTributoReal", F::Nenhum, true, {"pnlDataExercicio", "pnlReceitaTributo", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"},
                 "Exercício (\"DDMMAAAA\")"},
                {{"19"}, "TabTributoReal", F::Nenhum, true, {"pnlTipoServicoTributo"}},
                {{"22", "23", "24"}, "TabTributoReal", F::Nenhum, true,
                 {"pnlDataExercicio", "pnlParcelaTributo", "pnlIeTributo", "pnlDividaAtivaTributo", "pnlTipoServicoTributo"}, "Exercício (\"MMAAAA\")"},
                {{"25", "26", "27"}, "TabIpvaReal", F::Nenhum},
            },
            {
                {"pnlParcelaIpvaReal", V, -1, false, {"27"}},
                {"dbeCodBancoFornReal", H, -1, false, {"01"}},
                {"psqBancoReal1", H, -1, false, {"01"}},
                {"dbeContaFornReal", H, -1, false, {"02", "10"}},
                {"dbeDigitoContaFornReal", H, -1, false, {"02", "10"}},
                {"rgTipoServicoDupReal", H, -1, false, {"30", "31"}},
                {"ckPagFGTSReal", V, -1, true, {"11"}},
            }});
        // Santander: the page captions take the release-form text
        const char* semBarras = "Tributos e Impostos SEM código de barras - %1";
        // Shared by the credit codes other than 03, which shows all three panels. Because 03 turns
        // the first two on, these rows have to turn them off again when the code changes.
        const std::vector<EfeitoAba> contaSemCamara = {{"pnlTipoContaSantander", V, false}, {"pnlCamaraCompensacaoSantander", V, false},
                                                        {"pnlTipoServicoSantander", V, true}};
        // A caption of "%1" alone is replaced entirely by the release-form text, whereas the tax
        // pages keep a fixed beginning and append it. Code 11 also writes "98" to FINALIDADE_DOC,
        // on an insertion as well as on an edit.
        b.push_back({"33", "TabSantander", "Santander", paineisTributoCompleto,
            {
                {{"01", "05", "10", "20"}, "TabCreditoCCSantander", F::Ambos, false, {}, nullptr, false, {}, {}, "%1", contaSemCamara},
                {{"03"}, "TabCreditoCCSantander", F::Ambos, false, {}, nullptr, false, {}, {}, "%1",
                 {{"pnlTipoContaSantander", V, true}, {"pnlCamaraCompensacaoSantander", V, true}, {"pnlTipoServicoSantander", V, true}}},
                {{"35"}, "TabCreditoCCSantander", F::Ambos, false, {}, nullptr, false, {}, {}, "%1", contaSemCamara},
                {{"11"}, "TabContasTributosComCodigoBarrasSantander", F::Ambos, false, {}, nullptr, true, {}, {}, "%1", {},
                 {{"FINALIDADE_DOC", "98", false}}, {"configuraEntradaCodBarTributo(B)"}},
                {{"30", "31"}, "TabDupBancariaSantander", F::Ambos, false, {}, nullptr, true, {}, {}, "%1"},
                {{"16"}, "TabTributoSantander", F::Nenhum, true, {"pnlDataExercicio", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"},
                 "Exercício (\"DDMMAAAA\")", false, {}, {}, semBarras,
                 {{"lblReferenciaTributoSantander", H, true}, {"dbeReferenciaTributoSantander", H, true}}},
                {{"17"}, "TabTributoSantander", F::Nenhum, true, {"pnlDataExercicio", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"},
                 "Exercício (\"MMAAAA\")", false, {}, {}, semBarras,
                 {{"lblReferenciaTributoSantander", H, false}, {"dbeReferenciaTributoSantander", H, false}}},
                {{"18"}, "TabTributoSantander", F::Nenhum, true,
                 {"pnlDataExercicio", "pnlReceitaTributo", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"}, "Exercício (\"DDMMAAAA\")",
                 false, {}, {}, semBarras},
                {{"22", "23", "24"}, "TabTributoSantander", F::Nenhum, true,
                 {"pnlDataExercicio", "pnlParcelaTributo", "pnlIeTributo", "pnlDividaAtivaTributo", "pnlTipoServicoTributo"},
                 "Exercício (\"MMAAAA\")", false, {}, {}, semBarras},
                {{"25", "26", "27"}, "TabIpvaSantander", F::Nenhum, false, {}, nullptr, false, {}, {}, semBarras},
            },
            {
                {"pnlObservacao", V, -1, true, {"01", "03", "05", "10", "20"}},
            }});
        // Itaú
        b.push_back({"341", "TabItau", "Itau", paineisTributoItau,
            [] {
                // The page TabDupBancariaItau serves two groups of codes; pnlPagadorItau tells
                // them apart, hidden for 13, 19 and 28 and shown for 30 and 31. Each group must
                // state it, or the panel would keep the state of the code before.
                std::vector<LinhaPaginaAba> l = {
                    {{"01", "02", "03", "05", "06", "07", "10", "41", "43", "60"}, "TabCreditoCCItau", F::Ambos},
                    {{"13", "19", "28"}, "TabDupBancariaItau", F::Ambos, false, {}, nullptr, true, {}, {}, nullptr, {{"pnlPagadorItau", V, false}}},
                    {{"30", "31"}, "TabDupBancariaItau", F::Ambos, false, {}, nullptr, true, {}, {}, nullptr, {{"pnlPagadorItau", V, true}}},
                };
                // Taken by value because the copy is changed: for Itaú the credit tab keeps its
                // state while a tax page is shown. Bradesco takes the same rows unchanged.
                for (LinhaPaginaAba t : linhasTributoItauBradesco("TabTributoItau")) {
                    t.mantem = {"TabCreditoCCItau"};
                    l.push_back(t);
                }
                l.push_back({{"25", "27"}, "TabIpvaItau", F::SoNome});
                // No page is given: tbPIX is shown, the credit tab keeps its state and nothing is
                // made active. Code 45 enables the key type and the key and disables the QR code.
                l.push_back({{"45"}, nullptr, F::Inalterados, false, {}, nullptr, false, {"tbPIX"}, {"TabCreditoCCItau"}, nullptr,
                             {{"DBM_pix_qrcode_itau", H, false}, {"cxDBRG_tipo_chave_pix_itau", H, true}, {"DBM_chave_pix_itau", H, true},
                              {"cxDBRG_itau_pix", I, true, 2}},
                             {{"FINALIDADE_DOC", "20", false}}, {}, false, true});
                // The reverse of 45: the QR code is enabled, the key type and the key are
                // disabled. The chosen item 2 and the "20" in FINALIDADE_DOC are the same for
                // both, so the two rows should change together.
                l.push_back({{"47"}, nullptr, F::Inalterados, false, {}, nullptr, false, {"tbPIX"}, {"TabCreditoCCItau"}, nullptr,
                             {{"DBM_pix_qrcode_itau", H, true}, {"cxDBRG_tipo_chave_pix_itau", H, false}, {"DBM_chave_pix_itau", H, false},
                              {"cxDBRG_itau_pix", I, true, 2}},
                             {{"FINALIDADE_DOC", "20", false}}, {}, false, true});
                return l;
            }(),
            regrasItauBradesco(QStringLiteral("Itau"), true)});
        // Bradesco CNAB 240
        b.push_back({"237C", "TabBradescoCNAB240", "Bradesco", paineisTributoItau,
            [] {
                // Code 19 is with 30 and 31 here and has no effect on a payer panel, unlike at
                // Itaú. Code 11 leaves the tax panels alone and prepares its bar-code entry
                // through the named call.
                std::vector<LinhaPaginaAba> l = {
                    {{"01", "02", "03", "04", "05", "10", "41", "43"}, "TabCreditoCCBradesco", F::Ambos},
                    {{"11"}, "TabContasTributosComCodigoBarras", F::Ambos, false, {}, nullptr, false, {}, {}, nullptr, {}, {},
                     {"configuraEntradaCodBarTributo(B)"}},
                    {{"19", "30", "31"}, "TabDupBancariaBradesco", F::Ambos, false, {}, nullptr, true},
                };
                for (const LinhaPaginaAba& t : linhasTributoItauBradesco("TabTributoBradesco"))
                    l.push_back(t);
                l.push_back({{"25", "27"}, "TabIpvaBradeco", F::SoNome});
                // Names a page and yet sets nenhumaAtiva: TabPix becomes visible but is not made
                // the active page. 45 and 47 differ in which of the key fields and the QR code is
                // enabled.
                l.push_back({{"45"}, "TabPix", F::Inalterados, false, {}, nullptr, false, {}, {}, nullptr,
                             {{"cxDBRG_tipo_chave_pix", H, true}, {"DBM_chave_pix", H, true}, {"DBM_pix_qrcode", H, false},
                              {"cxDBRG_tipo_do_pagamento", I, true, 0}},
                             {{"FINALIDADE_DOC", "01", false}}, {}, false, true});
                l.push_back({{"47"}, "TabPix", F::Inalterados, false, {}, nullptr, false, {}, {}, nullptr,
                             {{"cxDBRG_tipo_chave_pix", H, false}, {"DBM_chave_pix", H, false}, {"DBM_pix_qrcode", H, true},
                              {"cxDBRG_tipo_do_pagamento", I, true, 0}},
                             {{"FINALIDADE_DOC", "01", false}}, {}, false, true});
                return l;
            }(),
            regrasItauBradesco(QStringLiteral("Bradesco"), false)});
        // Unibanco
        const QStringList paineisUnb = {"pnlDataExercicio", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"};
        // Codes 05, 06 and 07 are tax pages at this bank, while in the other tables 05 is a credit
        // code where it occurs. Code 07 alone shows pnlTipoDocumentoTribUnb, and 05 alone disables
        // the reference field.
        b.push_back({"409", "TabUnibanco", "Unb", paineisTributoCompleto,
            {
                {{"01", "02", "03", "04"}, "TabCreditoCCUnb", F::Ambos},
                {{"30", "31"}, "TabDupBancariaUnb", F::Ambos, false, {}, nullptr, true},
                {{"05"}, "TabTributoUnb", F::Nenhum, true, {"pnlDataExercicio", "pnlReceitaTributo", "pnlValorOutrasEntidades", "pnlTipoServicoTributo"},
                 "Exercício (AAAAMMDD)", false, {}, {}, nullptr,
                 {{"pnlTipoDocumentoTribUnb", V, false}, {"lblReferenciaTributoUnb", H, false}, {"dbeReferenciaTributoUnb", H, false}}},
                {{"06"}, "TabTributoUnb", F::Nenhum, true, paineisUnb, "Exercício (AAAAMMDD)", false, {}, {}, nullptr,
                 {{"pnlTipoDocumentoTribUnb", V, false}, {"lblReferenciaTributoUnb", H, true}, {"dbeReferenciaTributoUnb", H, true}}},
                {{"07"}, "TabTributoUnb", F::Nenhum, true, paineisUnb, "Exercício (AAAAMM)", false, {}, {}, nullptr,
                 {{"pnlTipoDocumentoTribUnb", V, true}, {"lblReferenciaTributoUnb", H, true}, {"dbeReferenciaTributoUnb", H, true}}},
            },
            {
                {"pnlReceitaTributoUnb", V, -1, true, {"05"}},
                {"psqCodPagGPSUnb", V, -1, true, {"07"}},
                {"rgCamaraCompensacaoUnb", I, 2, true, {"01"}},
                {"rgTipoServicoUnb", I, 0, true, {"01", "02"}},
                {"rgTipoServicoUnb", I, 1, true, {"01", "02"}},
                {"rgTipoServicoUnb", I, 2, true, {"01", "02"}},
                {"rgTipoServicoUnb", I, 3, true, {"01", "02"}},
                {"rgTipoServicoUnb", I, 4, true, {"04", ""}},
                {"rgTipoServicoUnb", I, 5, true, {"04", ""}},
            }});
        // CitiBank
        b.push_back({"745", "TabCitibank", "Ctb", {},
            {
                {{"071", "072", "073", "083"}, "TabCreditoCCCtb", F::Ambos},
                {{"081"}, "TabDupBancariaCtb", F::Ambos, false, {}, nullptr, true},
            },
            {
                {"pnlFilialCCCtb", V, -1, true, {"073"}},
            }});
        // Bradesco Pagfor: page captions, the page control shown
        const EfeitoAba pc2 = {"PageControl2", V, true};
        // There are no tax panels and no rules, so the rows do all the work. TIPO_DOCUMENTO and
        // CAMPO_LIVRE are written on insertion only, which leaves a later choice of the user alone
        // when the row is edited. Code 31 shows TabSheet_terceiro, keeps TabDDA and makes no page
        // active.
        b.push_back({"237P", "TabBradesco", "", {},
            {
                {{"01"}, "TabSheet_cc", F::Inalterados, false, {}, nullptr, false, {}, {}, "Crédito em Conta Corrente", {},
                 {{"TIPO_DOCUMENTO", "05", true}}},
                {{"02"}, "TabSheet_ChequeOp", F::Inalterados, false, {}, nullptr, false, {}, {}, nullptr, {pc2}},
                {{"03"}, "TabSheet_doc", F::Inalterados, false, {}, nullptr, false, {}, {}, "DOC - Documento de Ordem de Crédito", {pc2}},
                {{"05"}, "TabSheet_cc", F::Inalterados, false, {}, nullptr, false, {}, {}, "Crédito em Conta Corrente Real Time", {pc2}},
                {{"07"}, "TabSheet_doc", F::Inalterados, false, {}, nullptr, false, {}, {}, "TED CIP", {pc2}, {{"CAMPO_LIVRE", "C", true}}},
                {{"08"}, "TabSheet_doc", F::Inalterados, false, {}, nullptr, false, {}, {}, "TED STR", {pc2}},
                {{"31"}, nullptr, F::Inalterados, false, {}, nullptr, false, {"TabSheet_terceiro"}, {"TabDDA"}, nullptr, {pc2}, {}, {}, false, true},
                {{"30"}, "TabDDA", F::Inalterados, false, {}, nullptr, false, {}, {}, "Rastreamento de Titulos (DDA)", {pc2}},
            },
            {}});
        return b;
    }();
    return bancos;
}

const BancoAba* bancoAba(const char* aba)
{
    // Compares the texts, not the pointers, so a name from another table matches too.
    for (const BancoAba& b : bancosAbas())
        if (qstrcmp(b.aba, aba) == 0)
            return &b;
    return nullptr;
}

void aplicaEfeito(ModeloAbasBanco& m, const EfeitoAba& e)
{
    EstadoControleAba& c = m.controle(QLatin1String(e.controle));
    switch (e.propriedade) {
    case PropriedadeAba::Visivel: c.visivel = e.valor; break;
    case PropriedadeAba::Habilitado: c.habilitado = e.valor; break;
    case PropriedadeAba::Item: c.itemEscolhido = e.item; break;
    }
}

void aplicaFavorecidos(ModeloAbasBanco& m, FavorecidosAba f, const QString& sufixo)
{
    // An empty suffix also ends here, since the panel names are formed with it.
    if (f == FavorecidosAba::Inalterados || sufixo.isEmpty())
        return;
    // The first panel is visible for Ambos and SoNome, the second for Ambos only.
    m.controle(QStringLiteral("pnlFavorecido") + sufixo).visivel = f != FavorecidosAba::Nenhum;
    m.controle(QStringLiteral("pnlDadosFavorecido") + sufixo).visivel = f == FavorecidosAba::Ambos;
}

// Applies one row in a fixed order: tabs, caption, favoured and tax panels, calls, effects,
// writes. A later step overrides an earlier one on the same control, so an effect listed in the
// row wins over what the panels' step set.
void aplicaLinha(ModeloAbasBanco& m, LinhaAbasBanco& linha, const BancoTabelado& t, const LinhaPaginaAba& l)
{
    // The result is used directly below, so every `aba` in the tables has to be present in
    // bancosAbas().
    const BancoAba* banco = bancoAba(t.aba);
    const QString sufixo = QLatin1String(t.sufixo);
    const QString pagina = l.pagina ? QLatin1String(l.pagina) : QString();
    QStringList mantem = l.mantem;
    // True only in a row marked `fgts` whose PAGAMENTO_FGTS is 1; an empty field counts as 0.
    const bool fgts = l.fgts && linha.campo(QStringLiteral("PAGAMENTO_FGTS")).toInt() == 1;
    // With nenhumaAtiva an empty page name is passed and the row's own tab is shown just after.
    // The tabs set by hand come after this call, so that they have the last word on what it does
    // to the bank's tabs.
    m.mostraPagina(*banco, l.nenhumaAtiva ? QString() : pagina, mantem);
    if (l.nenhumaAtiva && !pagina.isEmpty())
        m.controle(pagina).visivel = true;
    for (const QString& p : l.mostra)
        m.controle(p).visivel = true;
    // For code 11 of bank 1 with PAGAMENTO_FGTS 1, TabTributoBB is shown beside TabDupBancariaBB.
    // With another value that tab is hidden and "98" goes to FINALIDADE_DOC.
    if (l.fgts) {
        m.controle(QStringLiteral("TabTributo") + sufixo).visivel = fgts;
        if (!fgts)
            gravaSeEditando(linha, QStringLiteral("FINALIDADE_DOC"), QStringLiteral("98"));
    }
    // The Santander text comes first and DESCRICAO_MODALIDADE stands in when it is empty. Captions
    // without "%1", such as those of Pagfor, pass through the replacement unchanged.
    if (l.legendaPagina && !pagina.isEmpty()) {
        QString texto = linha.textoFormaLancamentoSantander();
        if (texto.isEmpty())
            texto = textoCampo(linha, QStringLiteral("DESCRICAO_MODALIDADE"));
        m.controle(pagina).legenda = QString::fromUtf8(l.legendaPagina).replace(QLatin1String("%1"), texto);
    }
    aplicaFavorecidos(m, l.favorecidos, sufixo);
    if (l.tributo) {
        // Goes through the whole list of the bank, not just the row's panels, so those of the
        // previous code disappear. The row is searched by the name without suffix: code 18 of bank
        // 1 shows three of the eight panels and hides five.
        for (const QString& p : t.paineisTributo)
            m.controle(nomePainel(p, sufixo)).visivel = l.paineis.contains(p);
        // Has to follow the loop, which hides pnlFGTS because no row lists it in `paineis`.
        if (l.fgts)
            m.controle(nomePainel(QStringLiteral("pnlFGTS"), sufixo)).visivel = fgts;
    }
    if (l.exercicio)
        m.controle(rotuloExercicio(sufixo)).legenda = QString::fromUtf8(l.exercicio);
    if (l.gradeBoleto)
        m.chama(linha, QStringLiteral("montaGridCamposBoleto"));
    for (const QString& c : l.chamadas)
        m.chama(linha, c);
    for (const EfeitoAba& e : l.efeitos)
        aplicaEfeito(m, e);
    // A value of nullptr is written as an empty QVariant, which clears the column.
    for (const EscritaAba& e : l.escritas)
        if (!e.soInsercao || linha.estado() == EstadoLinhaAba::Insercao)
            gravaSeEditando(linha, QLatin1String(e.coluna), e.valor ? QVariant(QString::fromUtf8(e.valor)) : QVariant());
}

} // namespace

// Sets the inner pages of a bank from its table: first the rows that hold the release form, then
// the rules, which run for any code, and last the special cases of single banks. Returns false,
// with the model unchanged, for a bank that has neither a table nor pages of its own at the show.
bool configuraBancoTabelado(ModeloAbasBanco& m, LinhaAbasBanco& linha, const QString& banco, const QString& leiaute)
{
    QString chave = banco;
    // Any layout other than exactly "CNAB 240", an empty one included, leads to the Pagfor table.
    if (banco == QLatin1String("237"))
        chave = leiaute == QLatin1String("CNAB 240") ? QStringLiteral("237C") : QStringLiteral("237P");
    const BancoTabelado* t = nullptr;
    for (const BancoTabelado& b : bancosTabelados())
        if (chave == QLatin1String(b.codigo))
            t = &b;
    // For 399 the answer is true although nothing has been set yet; escolhePaginasInternas picks
    // its page.
    if (!t)
        return banco == QLatin1String("399");   // its pages are the show's
    // Trimmed because the codes are compared whole; a padded "01 " would match no row.
    const QString codigo = textoCampo(linha, QStringLiteral("MODALIDADE_PAGAMENTO")).trimmed();
    // A code in no row leaves the pages as they are, but the rules below still run for it.
    for (const LinhaPaginaAba& l : t->linhas)
        if (l.codigos.contains(codigo))
            aplicaLinha(m, linha, *t, l);
    // the Unibanco tax page never shows these
    if (chave == QLatin1String("409"))
        for (const char* p : {"pnlFGTSUnb", "pnlParcelaTributoUnb", "pnlIeTributoUnb", "pnlDividaAtivaTributoUnb"})
            m.controle(QLatin1String(p)).visivel = false;
    // These come after the rows and so override them on a shared control.
    for (const RegraCodigoAba& r : t->regras) {
        // True when membership agrees with `dentro`. ckPagFGTSBB has `dentro` true and the code
        // 11: 11 gives true == true and shows it, 16 gives false == true and hides it.
        const bool valor = r.codigos.contains(codigo) == r.dentro;
        m.aplicaConjunto(r.controle, r.propriedade == PropriedadeAba::Item ? r.item : -1, valor,
                         r.propriedade == PropriedadeAba::Visivel);
    }
    if (chave == QLatin1String("33")) {
        m.controle(QStringLiteral("PageControl1")).paginaAtiva = QStringLiteral("TabSantander");
        // Inside this block `banco` is a flag and hides the parameter of that name. The bank edit
        // and its chooser are enabled only when the code is not 01 and CODIGO_FAVORECIDO is empty
        // or 0.
        const bool banco = codigo != QLatin1String("01") && linha.campoTitulo(QStringLiteral("CODIGO_FAVORECIDO")).toDouble() == 0;
        m.controle(QStringLiteral("dbeCodBancoFornSantander")).habilitado = banco;
        m.controle(QStringLiteral("psqBancoSantander1")).habilitado = banco;
    }
    // Asks for the tab's visibility, which the row has just set, so it cannot be moved above the
    // loop over the rows.
    if (chave == QLatin1String("745") && m.visivel(QStringLiteral("TabCreditoCCCtb")))
        m.chama(linha, QStringLiteral("saidaFilialCitibank"));
    if (chave == QLatin1String("237P") && codigo == QLatin1String("30")) {
        const QString fornecedor = textoCampo(linha, QStringLiteral("CODIGO_BANCO_FORNECEDOR")).trimmed();
        // Shown when the supplier's bank is filled in and is not 237: "341" shows the panel, "237"
        // and an empty field hide it. The emptiness test is needed because an empty text converts
        // to 0, which also differs from 237.
        m.controle(QStringLiteral("Panel14")).visivel = !fornecedor.isEmpty() && fornecedor.toDouble() != 237;
    }
    return true;
}

namespace {

// The show's page of 237 Pagfor and 399: code, page, caption, and the controls it sets.
struct PaginaMostraAba {
    const char* codigo;
    const char* pagina;
    const char* legenda;
    std::vector<EfeitoAba> efeitos;
    std::vector<std::pair<const char*, bool>> cores;   // edit, read-only (menu colour) or editable (window)
};

const std::vector<PaginaMostraAba>& paginasPagfor()
{
    // Code 30 has no entry, so escolhePaginasInternas changes no Pagfor page for it. Codes 01 and
    // 05 share a page, as do 03, 07 and 08; each entry therefore sets both the shown and the
    // hidden controls of its page. The amount is locked for 02, 07 and 31.
    static const std::vector<PaginaMostraAba> p = {
        {"01", "TabSheet_cc", "Crédito em Conta Corrente",
         {{"lblTipoDocumentoPagfor", V, true}, {"rgTipoDocumentoPagfor", V, true}, {"lblHoraConsultaSaldoCC", V, false}, {"dbeHoraConsultaSaldoCC", V, false}},
         {{"dbeValorPagfor", false}}},
        {"02", "TabSheet_ChequeOp", nullptr, {}, {{"dbeValorPagfor", true}}},
        {"03", "TabSheet_doc", "DOC - Documento de Ordem de Crédito",
         {{"rgTipoDocTedPagfor", H, true}, {"rgFinalidadeDocPagfor", H, true}, {"rgFinalidadeDocPagforD", H, true},
          {"lblHoraConsultaSaldoDOC", V, false}, {"dbeHoraConsultaSaldoDOC", V, false}},
         {{"dbeValorPagfor", false}}},
        {"05", "TabSheet_cc", "Crédito em Conta Corrente Real Time",
         {{"lblTipoDocumentoPagfor", V, false}, {"rgTipoDocumentoPagfor", V, false}, {"lblHoraConsultaSaldoCC", V, true}, {"dbeHoraConsultaSaldoCC", V, true}},
         {{"dbeValorPagfor", false}}},
        {"07", "TabSheet_doc", "TED CIP",
         {{"rgTipoDocTedPagfor", H, true}, {"rgFinalidadeDocPagfor", H, true}, {"rgFinalidadeDocPagforD", H, true},
          {"lblHoraConsultaSaldoDOC", V, true}, {"dbeHoraConsultaSaldoDOC", V, true}},
         {{"dbeValorPagfor", true}}},
        {"08", "TabSheet_doc", "TED STR",
         {{"rgTipoDocTedPagfor", H, true}, {"rgFinalidadeDocPagfor", H, true}, {"rgFinalidadeDocPagforD", H, true},
          {"lblHoraConsultaSaldoDOC", V, true}, {"dbeHoraConsultaSaldoDOC", V, true}},
         {{"dbeValorPagfor", false}}},
        {"31", "TabSheet_terceiro", nullptr, {}, {{"dbeValorPagfor", true}}},
    };
    return p;
}

const std::vector<PaginaMostraAba>& paginasHsbc()
{
    // The flags mean read-only: conta(false, true) leaves the two branch edits open and locks the
    // account and its digit.
    const auto conta = [](bool agencia, bool contaCorrente) {
        return std::vector<std::pair<const char*, bool>>{{"dbeAgenciaFornHSBC", agencia}, {"dbeDigitoAgenciaFornHSBC", agencia},
                                                          {"dbeContaFornHSBC", contaCorrente}, {"dbeDigitoContaFornHSBC", contaCorrente}};
    };
    // Works on its own copy of the list and adds the amount as editable; `servico` again means
    // read-only.
    const auto comValor = [](std::vector<std::pair<const char*, bool>> c, bool servico) {
        c.push_back({"dbeValorHSBC", false});
        c.push_back({"rgTipoServicoHSBC", servico});
        return c;
    };
    // The four controls of the payment code are on a page used by several codes. Only 34 shows
    // them, so the others have to hide them.
    const std::vector<EfeitoAba> semCodigo = {{"lblCodigoPagamentoHSBC", V, false}, {"DBEdit11", V, false},
                                              {"dbtDescricaoPagamentoHSBC", V, false}, {"SpeedButton9", V, false}};
    const std::vector<EfeitoAba> comCodigo = {{"lblCodigoPagamentoHSBC", V, true}, {"DBEdit11", V, true},
                                              {"dbtDescricaoPagamentoHSBC", V, true}, {"SpeedButton9", V, true}};
    // Codes 07 and 34 lock branch and account and do not mention dbeValorHSBC, which keeps its
    // state. 30 and 31 only change to TabSheet2 with their caption.
    static const std::vector<PaginaMostraAba> p = {
        {"01", "TabSheet1", "Crédito em Conta Corrente", semCodigo, comValor(conta(false, false), false)},
        {"02", "TabSheet1", "Crédito Administrativo", semCodigo, comValor(conta(false, true), false)},
        {"03", "TabSheet1", "DOC - Documento de Ordem de Crédito", semCodigo, comValor(conta(false, false), false)},
        {"05", "TabSheet1", "Crédito em Conta Poupança", semCodigo, comValor(conta(true, false), false)},
        {"07", "TabSheet1", "Emissão de Cheque Salário", semCodigo, [&] {
             auto c = conta(true, true);
             c.push_back({"rgTipoServicoHSBC", false});
             return c;
         }()},
        {"34", "TabSheet1", "Arrecadação de Tributos Federeais", comCodigo, [&] {
             auto c = conta(true, true);
             c.push_back({"rgTipoServicoHSBC", true});
             return c;
         }()},
        {"30", "TabSheet2", "Liquidação de Títulos em Carteira de Cobrança no HSBC", {}, {}},
        {"31", "TabSheet2", "Liquidação de Títulos em Carteira em outros Bancos", {}, {}},
    };
    return p;
}

// Shared by the show and by the choosers; they differ in `mantem`, the tabs that are to keep their
// state. A page without a caption of its own keeps the one it has.
void aplicaPaginaMostra(ModeloAbasBanco& m, const BancoAba& banco, const PaginaMostraAba& p, const QStringList& mantem)
{
    m.controle(QLatin1String(banco.paginas)).visivel = true;
    m.mostraPagina(banco, QLatin1String(p.pagina), mantem);
    if (p.legenda)
        m.controle(QLatin1String(p.pagina)).legenda = QString::fromUtf8(p.legenda);
    for (const EfeitoAba& e : p.efeitos)
        aplicaEfeito(m, e);
    for (const auto& [controle, leitura] : p.cores) {
        // Colour and read-only state are set from the same flag, so a locked edit can be told by
        // its look.
        EstadoControleAba& c = m.controle(QLatin1String(controle));
        c.corMenu = leitura;
        c.somenteLeitura = leitura;
    }
}

} // namespace

// Chooses the inner page at the show for the banks whose tab is visible, so the visibility of the
// bank tabs must be settled before the call. Besides the model it can write to the row, for code
// 01 of Pagfor.
void ModeloAbasBanco::escolhePaginasInternas(LinhaAbasBanco& linha)
{
    // A closed row has no code to read, and the model stays wholly unchanged, TabPix included.
    if (linha.estado() == EstadoLinhaAba::Fechada)
        return;
    const QString codigo = textoCampo(linha, QStringLiteral("MODALIDADE_PAGAMENTO")).trimmed();
    // An empty field converts to 0, and the tests for > 0 below then skip the supplier-bank call.
    const double fornecedor = linha.campo(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).toDouble();
    if (visivel(QStringLiteral("TabBradesco"))) {
        const BancoAba* b = bancoAba("TabBradesco");
        for (const PaginaMostraAba& p : paginasPagfor())
            if (codigo == QLatin1String(p.codigo)) {
                // TabDDA keeps its state here, whereas aplicaPaginaEscolhida passes no tab to
                // keep.
                aplicaPaginaMostra(*this, *b, p, {QStringLiteral("TabDDA")});
                // INSTRUCAO is cleared on an edit as well, but "05" is written only on an
                // insertion, so the document type of an existing row survives being shown.
                if (codigo == QLatin1String("01")) {
                    gravaSeEditando(linha, QStringLiteral("INSTRUCAO"), QVariant());
                    if (linha.estado() == EstadoLinhaAba::Insercao)
                        linha.grava(QStringLiteral("TIPO_DOCUMENTO"), QStringLiteral("05"));
                }
                // Applies to 03, 07 and 08, the codes on this page. It follows aplicaPaginaMostra,
                // which has just enabled the option groups.
                if (QLatin1String(p.pagina) == QLatin1String("TabSheet_doc"))
                    chama(linha, QStringLiteral("cliqueTipoDocTedPagfor"));
                // Only for a supplier bank above 0, and after the page is in place.
                if (codigo == QLatin1String("31") && fornecedor > 0)
                    chama(linha, QStringLiteral("saidaBancoFornecedor(edBanco)"));
            }
    }
    if (visivel(QStringLiteral("TabHSBC"))) {
        const BancoAba* b = bancoAba("TabHSBC");
        for (const PaginaMostraAba& p : paginasHsbc())
            if (codigo == QLatin1String(p.codigo)) {
                aplicaPaginaMostra(*this, *b, p, {});
                // TabSheet2 is the page of 30 and 31; the call names the edit DBEdit13, where
                // Pagfor names edBanco.
                if (QLatin1String(p.pagina) == QLatin1String("TabSheet2") && fornecedor > 0)
                    chama(linha, QStringLiteral("saidaBancoFornecedor(DBEdit13)"));
            }
    }
    // Reached for every row that is not closed, whichever bank tab is visible and whether or not
    // the code had a page.
    controle(QStringLiteral("TabPix")).visivel = false;
}

} // namespace kavro::payables

namespace kavro::payables {

// The release-form choosers of 237 Pagfor and 399 show their page as the show does, without keeping
// another page's tab.
bool aplicaPaginaEscolhida(ModeloAbasBanco& modelo, const char* aba, const QString& codigo)
{
    // Any tab name other than "TabBradesco" takes the HSBC pages. With an unknown tab `b` is
    // nullptr, no entry matches and the result is false.
    const BancoAba* b = bancoAba(aba);
    const bool pagfor = qstrcmp(aba, "TabBradesco") == 0;
    for (const PaginaMostraAba& p : pagfor ? paginasPagfor() : paginasHsbc())
        if (b && codigo == QLatin1String(p.codigo)) {
            // Changes the model only: the row is not at hand here, so the writes and calls that
            // escolhePaginasInternas adds do not happen.
            aplicaPaginaMostra(modelo, *b, p, {});
            return true;
        }
    return false;
}

} // namespace kavro::payables
