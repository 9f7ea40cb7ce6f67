/*
 * Loads a category row and works out from it which invoice fields to write and which controls to
 * show, hide, enable or disable. leCategoriaEntrada fills a map of columns, and efeitosCategoria
 * reads that map with the caller's state, merges in the answer of gruposOrdemCategoria and returns
 * plain lists. Those lists are only appended to and may name a field or control more than once, so
 * they must be applied from first to last: the later entry wins, and the order of the steps is the
 * precedence of their sources. efeitosCategoria reaches outside its arguments only through the two
 * numbering callbacks. The other functions only read: the permission check, the company parameters
 * and the numbers in use.
 */
#include "inbound/nota/CategoriaEntrada.h"

#include "platform/db/Field.h"

#include <QDate>
#include <QDateTime>

namespace kavro::inbound {

namespace {

// These names go into the SELECT as column names and come back as keys of `colunas`. A column read
// through flag() but absent from this list gives 0 without any error, so a new rule needs its
// column added here too.
const char* const kColunasCategoria[] = {
    "ATIVA", "UTILIZA_PERMISSAO_USUARIO", "DESCRICAO", "DEVOLUCAO", "IMPRIME_NOTA_DEVOLUCAO", "NOTA_COMPLEMENTO",
    "NOTA_TRANSFERENCIA_ICMS", "NFE_ESTORNO", "FRETE", "ESTOQUE", "LIVRO_FISCAL", "CONTA_DEBITO", "INCLUIR_ESC_PIS_COFINS",
    "SOLICITA_NUMERO_RECEPCAO", "EFD_REGISTROC100", "INFORMAR_EQUIPAMENTO_ITEM", "UTILIZA_INVOICE",
    "SOLICITAR_BOLETIM_OCORRENCIA", "REGISTRO_88_GRF", "IMPORTACAO", "PORTARIA_CAT108_2013", "VALIDA_COMISSAO",
    "VALIDA_COMISSAO_COMPRA", "VALIDA_FECHAMENTO_FRETE_COMPRA", "EXIGE_ORDEM_COMPRA_ANIMAIS", "EXIGE_ORDEM_ABASTECIMENTO",
    "CONTRATO_DESPESA", "RELACIONAR_DOCUMENTOS", "ID_MODELO_DOCUMENTO_EFD", "CREDITO_ICMS_ATIVO_PERMANENTE",
    "POSSUI_RECEPCAO_FISICA", "POSSUI_RECEPCAO_MATERIAL", "UTILIZA_QUANTIDADE_CAIXA", "CREDITO_CIAP",
    "EXIGE_OS_MNT_APLICACAO_DIRETA", "INFORMAR_QTDE_AUX_MOV_ESTOQUE", "OBRIGATORIO_TITULO_PAGAR",
    "REALIZAR_APONTAMENTO_RET_REM", "NFE_PRODUTOR_RURAL", "OBRIGATORIO_ORDEM_COMPRA", "VALIDAR_EMISSAO_ORDEM_COMPRA",
};

// The five header values an asset ICMS credit zeroes and locks, by edit.
const std::pair<const char*, const char*> kValoresCreditoAtivoCategoria[] = {
    {"DBEdit7", "TOTAL_PRODUTOS"}, {"DBEdit8", "DESCONTOS"},     {"DBEdit9", "DESPESAS_ACESSORIAS"},
    {"DBEdit29", "VALOR_SERVICO"}, {"DBEdit10", "VALOR_TOTAL"},
};
// Locked together with the header values above when the credit flag is 1, and on their own when it
// is neither 0 nor 1.
const char* const kComandosVencimentoCategoria[] = {"b_add_vencimento", "b_modifica_vencimento", "b_exclui_vencimento",
                                           "Adiciona2",        "Modifica2",             "Exclui2"};
const char* const kControlesTransporteCategoria[] = {"lblPlaca",         "DBEditPlaca",     "DBEditUFPlaca",
                                            "LabelTransportadora", "DBEdit13",     "b_transportadora",
                                            "LabelModalidade", "DBEdit17",        "b_modalidade"};
const char* const kControlesOrigemCategoria[] = {"lblNFOrigem", "dbNFOrigem", "b_NF_Origem", "lblSerieOrigem", "dbSerieOrigem"};
// The numbering edits: species, series, number, document and complement number.
const char* const kEditsNumeracaoCategoria[] = {"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit25", "DBEdit30"};

// Text made only of blanks counts as not filled.
bool preenchidoCategoria(const QString& s) { return !s.trimmed().isEmpty(); }

// Appends without looking for an earlier entry of the same name. A control may therefore stand in
// the list twice with opposite values, and the last one holds.
void poeCategoria(std::vector<std::pair<QString, bool>>& lista, const char* nome, bool valor)
{
    lista.emplace_back(QString::fromLatin1(nome), valor);
}

} // namespace

int CategoriaEntrada::flag(const QString& coluna) const
{
    // A key missing from the map and a Null column both arrive as a null variant and give 0, so a
    // misspelt name looks like a flag that is off. Callers mostly compare with 1, which makes any
    // other number count as off as well.
    const QVariant v = valor(coluna);
    return v.isNull() ? 0 : v.toInt();
}

// For a Null or unknown category the answer has `existe` false and an empty map, so each flag() of
// it is 0 and efeitosCategoria skips nearly all its steps.
CategoriaEntrada leCategoriaEntrada(const db::Database& db, const QVariant& categoria)
{
    CategoriaEntrada c;
    // An equality with Null matches no row in SQL, so the query is spared and the answer is the
    // same.
    if (categoria.isNull())
        return c;
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ C.SEQUENCIAL_CATEGORIA_ENTRADA,";
    // Each name is written with a trailing comma, so further columns must follow the loop, as the
    // model's do.
    for (const char* coluna : kColunasCategoria)
        q.sql() << QStringLiteral("       C.%1,").arg(QLatin1String(coluna));
    // The aliases keep the model's DESCRICAO apart from the category's, since both end in one map
    // keyed by column name. The LEFT JOIN keeps a category that has no document model; its model
    // columns are then Null.
    q.sql() << "       M.CODIGO CODIGO_MODELO_DOCUMENTO_EFD, M.DESCRICAO DESC_MODELO_DOCUMENTO_EFD,"
            << "       M.SERIE_PADRAO, M.FORMATO_SERIE"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C"
            << "  LEFT JOIN KAVRO_FIS.MODELO_DOCUMENTO_EFD M ON M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"
            << " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA";
    q.paramByName(QStringLiteral("CATEGORIA")).setValue(categoria);
    q.open();
    if (q.isEmpty())
        return c;
    c.existe = true;
    // valor() looks names up in upper case, so the keys must be stored that way.
    for (int i = 0; i < q.fieldCount(); ++i)
        c.colunas.insert(q.field(i).fieldName().toUpper(), q.field(i).value());
    // Replaces the raw series the loop has just stored, so it has to come after it. With
    // SERIE_PADRAO "1" and FORMATO_SERIE "000" the map ends up holding "001".
    c.colunas.insert(QStringLiteral("SERIE_PADRAO"), formataSerieModelo(q.fieldByName(QStringLiteral("SERIE_PADRAO")).asString(),
                                                                        q.fieldByName(QStringLiteral("FORMATO_SERIE")).asString()));
    return c;
}

// The conditions are those of categoriaPermitida, and the two must change together, or the search
// would offer a category that the check refuses. NVL makes a Null UTILIZA_PERMISSAO_USUARIO mean
// unrestricted; otherwise the database's session user needs a row in CATEGORIA_ENTRADA_USUARIO.
QString sqlPesquisaCategoria()
{
    return QStringLiteral("SELECT C.DESCRICAO \"Descrição\", C.SEQUENCIAL_CATEGORIA_ENTRADA \"Código\""
                          "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C"
                          " WHERE C.ATIVA = 1"
                          "   AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0"
                          "        OR EXISTS (SELECT 1 FROM KAVRO_MAT.CATEGORIA_ENTRADA_USUARIO U"
                          "                    WHERE U.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
                          "                      AND U.USUARIO = USER))"
                          " ORDER BY C.DESCRICAO");
}

// The row is filtered in SQL, so a category that does not exist, is inactive or is withheld from
// the user gives the same empty answer, and the caller cannot tell which it was.
std::optional<CategoriaPermitida> categoriaPermitida(const db::Database& db, const QVariant& categoria)
{
    if (categoria.isNull())
        return std::nullopt;
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ C.DESCRICAO, C.NOTA_COMPLEMENTO"
            << "  FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C"
            << " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"
            << "   AND C.ATIVA = 1"
            << "   AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0"
            << "        OR EXISTS (SELECT 1 FROM KAVRO_MAT.CATEGORIA_ENTRADA_USUARIO U"
            << "                    WHERE U.SEQUENCIAL_CATEGORIA_ENTRADA = C.SEQUENCIAL_CATEGORIA_ENTRADA"
            << "                      AND U.USUARIO = USER))";
    q.paramByName(QStringLiteral("CATEGORIA")).setValue(categoria);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // The complement flag stays a variant, which lets the caller tell Null from 0.
    return CategoriaPermitida{q.fieldByName(QStringLiteral("DESCRICAO")).asString(),
                              q.fieldByName(QStringLiteral("NOTA_COMPLEMENTO")).value()};
}

// The width is the length of the format and longer numbers are not cut: with "000", "1" gives
// "001" and "1234" stays "1234". The text goes through a number, so its own leading zeros are
// dropped first: "007" with "0" gives "7".
QString formataSerieModelo(const QString& serie, const QString& formato)
{
    const QString f = formato.trimmed();
    if (f.isEmpty() || serie.trimmed().isEmpty())
        return serie;
    // A single character other than zero makes the format inapplicable, and the series returns
    // untouched, blanks included.
    for (QChar ch : f)
        if (ch != QLatin1Char('0'))
            return serie;
    bool numero = false;
    // The conversion fails on letters and on numbers beyond 64 bits; the series is then kept as it
    // is.
    const qlonglong n = serie.trimmed().toLongLong(&numero);
    return numero ? QString::number(n).rightJustified(f.size(), QLatin1Char('0')) : serie;
}

// The first chain has one winner: the occurrence flag, then the supply order, then the expense
// contract, else the default group. The animal order is decided afterwards, whatever won, and
// overrides by appending. With occurrence and animals both 1, GroupBox6 is listed true and then
// false, and solicitaBoletimOcorrencia goes from 1 back to 0.
GruposOrdemCategoria gruposOrdemCategoria(int solicitarBoletimOcorrencia, int exigeOrdemAbastecimento, int contratoDespesa,
                                          int exigeOrdemCompraAnimais, bool usaNovaDevolucaoFinanceira)
{
    GruposOrdemCategoria g;
    auto& v = g.grupos;
    if (solicitarBoletimOcorrencia == 1) {
        poeCategoria(v, "GroupBox6", true);
        poeCategoria(v, "GRB_RegraFinanceira", usaNovaDevolucaoFinanceira);
        poeCategoria(v, "GroupBox1", false);
        poeCategoria(v, "gbOrdemAbastecimento", false);
        g.solicitaBoletimOcorrencia = 1;
        g.exigeOrdemAbastecimento = 0;
    } else if (exigeOrdemAbastecimento == 1) {
        poeCategoria(v, "gbOrdemAbastecimento", true);
        for (const char* n : {"GroupBox6", "GRB_RegraFinanceira", "GroupBox1"})
            poeCategoria(v, n, false);
        // This branch and the one above leave contratoDespesa unset and do not list
        // grbContratoDespesas, so neither the flag nor that group changes.
        g.exigeOrdemAbastecimento = 1;
    } else if (contratoDespesa == 1) {
        poeCategoria(v, "grbContratoDespesas", true);
        for (const char* n : {"GroupBox1", "GroupBox6", "GRB_RegraFinanceira", "gbOrdemAbastecimento", "gbCartaFrete",
                              "groupOrdemCompraAnimais"})
            poeCategoria(v, n, false);
        g.contratoDespesa = 1;
    } else {
        poeCategoria(v, "GroupBox1", true);
        for (const char* n : {"grbContratoDespesas", "GroupBox6", "GRB_RegraFinanceira", "gbOrdemAbastecimento"})
            poeCategoria(v, n, false);
        g.contratoDespesa = 0;
    }
    // Must stay after the chain, because its entries hide groups the chain may have shown. It
    // leaves gbOrdemAbastecimento and grbContratoDespesas alone, so either can be visible beside
    // the animal group.
    if (exigeOrdemCompraAnimais == 1) {
        for (const char* n : {"GroupBox6", "GRB_RegraFinanceira", "GroupBox1"})
            poeCategoria(v, n, false);
        g.solicitaBoletimOcorrencia = 0;
        poeCategoria(v, "groupOrdemCompraAnimais", true);
    } else {
        poeCategoria(v, "groupOrdemCompraAnimais", false);
    }
    return g;
}

// Reads the row on which the caller's query already stands; it neither opens the query nor moves
// it. A closed or empty query gives the defaults, empty texts and 0, and so does each column the
// query lacks.
ParametrosCategoria leParametrosCategoria(db::Query& parametros)
{
    ParametrosCategoria p;
    if (!parametros.active() || parametros.isEmpty())
        return p;
    const auto texto = [&](const char* c) {
        const db::Field* f = parametros.findField(QString::fromLatin1(c));
        return f ? f->asString() : QString();
    };
    p.serieMateriaPrima = texto("SERIE_MATERIA_PRIMA");
    p.especieMateriaPrima = texto("ESPECIE_MATERIA_PRIMA");
    // When the column is missing the value stays 0, which efeitosCategoria treats as numbering not
    // controlled.
    if (const db::Field* f = parametros.findField(QStringLiteral("CONTROLA_NUMERACAO_NOTA")))
        p.controlaNumeracaoNota = f->asInteger();
    p.especieDevolucaoSaida = texto("ESPECIE_DEVOLUCAO_SAIDA");
    p.serieDevolucaoSaida = texto("SERIE_DEVOLUCAO_SAIDA");
    p.serieProdutorRural = texto("SERIE_NFE_ENT_PRODUTOR_RURAL");
    p.especieProdutorRural = texto("ESPECIE_NFE_ENT_PRODUTOR_RURAL");
    return p;
}

// Runs through the category's columns section by section and appends to the result. SERIE and
// ESPECIE can be written by several sections, from the most general source to the most specific,
// so moving a section changes which value the invoice ends up with. For a category that does not
// exist only the last step can still write a field, and the flags keep their defaults.
EfeitosCategoria efeitosCategoria(const CategoriaEntrada& c, const EntradaCategoria& e)
{
    EfeitosCategoria r;
    r.obrigaOrdemCompra = std::nullopt;
    auto campo = [&](const char* nome, const QVariant& valor) { r.campos.emplace_back(QString::fromLatin1(nome), valor); };
    auto visivel = [&](const char* nome, bool v) { poeCategoria(r.visivel, nome, v); };
    auto habilita = [&](const char* nome, bool v) { poeCategoria(r.habilitado, nome, v); };
    const auto f = [&](const char* coluna) { return c.flag(QString::fromLatin1(coluna)); };

    r.informarQtdeAuxMovEstoque =
        e.calculoFaturamento == QLatin1String("METODO_M") ? f("INFORMAR_QTDE_AUX_MOV_ESTOQUE") : 0;
    const ParametrosCategoria& p = e.parametros;
    // e.modelo belongs to the row's own model code and holds the raw series with its format, while
    // SERIE_PADRAO in `c` is the category's model series, already formatted.
    const bool temModeloPadrao = preenchidoCategoria(e.modelo.seriePadrao);

    if (c.existe) {
        // the editor's flags
        r.nfeProdutorRural = f("NFE_PRODUTOR_RURAL");
        r.utilizaRegistroC100 = f("EFD_REGISTROC100");
        r.obrigatorioTituloPagar = f("OBRIGATORIO_TITULO_PAGAR");
        r.realizaApontamentoRetornoNotaRemessa = f("REALIZAR_APONTAMENTO_RET_REM");
        r.utilizaQuantidadeCaixa = f("UTILIZA_QUANTIDADE_CAIXA");
        r.nfFrete = f("FRETE");
        r.solicitarBoletimOcorrenciaCategoria = f("SOLICITAR_BOLETIM_OCORRENCIA");
        r.validaComissao = f("VALIDA_COMISSAO") == 1;
        r.validaComissaoCompra = f("VALIDA_COMISSAO_COMPRA") == 1;
        r.validaFechamentoFreteCompra = f("VALIDA_FECHAMENTO_FRETE_COMPRA") == 1;
        // copied into a new row
        if (e.notaNova) {
            // These are copied only while the row is being inserted, so a stored invoice keeps the
            // values it was saved with.
            campo("EH_FRETE", f("FRETE"));
            campo("CREDITO_CIAP", c.valor(QStringLiteral("CREDITO_CIAP")));
            campo("EXIGE_OS_MNT_APLICACAO_DIRETA", c.valor(QStringLiteral("EXIGE_OS_MNT_APLICACAO_DIRETA")));
        }
        // Unlike the fields around it, this one is written for stored rows too and follows the
        // category each time it is applied.
        campo("IMPRIME_NOTA", f("IMPRIME_NOTA_DEVOLUCAO"));
        if (e.notaNova) {
            campo("CODIGO_MODELO_DOCUMENTO", c.valor(QStringLiteral("CODIGO_MODELO_DOCUMENTO_EFD")));
            campo("DESCRICAO_MODELO_DOCUMENTO", c.valor(QStringLiteral("DESC_MODELO_DOCUMENTO_EFD")));
            campo("ID_MODELO_DOCUMENTO_EFD", c.valor(QStringLiteral("ID_MODELO_DOCUMENTO_EFD")));
            // The first possible write of SERIE; the rural producer, return and numbering steps
            // below may replace it.
            campo("SERIE", c.valor(QStringLiteral("SERIE_PADRAO")));
            r.codigoModeloAntigo = c.valor(QStringLiteral("CODIGO_MODELO_DOCUMENTO_EFD")).toString();
        }
        r.creditoIcmsAtivoPermanente = f("CREDITO_ICMS_ATIVO_PERMANENTE");
        const bool produtorRural = r.nfeProdutorRural == 1;
        // Does not ask for a new row: choosing another category on a stored invoice also brings in
        // the rural producer's species and series.
        if (produtorRural && e.categoriaEscolhida) {
            campo("ESPECIE", p.especieProdutorRural);
            campo("SERIE", p.serieProdutorRural);
        }

        // the header values and the due-date commands
        if (r.creditoIcmsAtivoPermanente != 1) {
            for (const auto& valor : kValoresCreditoAtivoCategoria)
                habilita(valor.first, true);
            // The flag has three outcomes here: 0 enables values and commands, 1 takes the other
            // branch and locks both, and any other number leaves the values editable with the
            // commands disabled.
            for (const char* comando : kComandosVencimentoCategoria)
                habilita(comando, r.creditoIcmsAtivoPermanente == 0);
        } else {
            // The zeros are written whether or not the row is new, so applying such a category to
            // a stored invoice clears its totals as well.
            for (const auto& [edit, coluna] : kValoresCreditoAtivoCategoria) {
                campo(coluna, 0.0);
                habilita(edit, false);
                r.cinza.emplace_back(QString::fromLatin1(edit));
            }
            for (const char* comando : kComandosVencimentoCategoria)
                habilita(comando, false);
        }
        habilita("view_Titulo_Pagar", true);

        r.destacaFiscoMeiaLargura = true;
        visivel("grpInformacoesfisco", f("NOTA_TRANSFERENCIA_ICMS") == 1);
        visivel("PnRecepcao", f("SOLICITA_NUMERO_RECEPCAO") == 1);
        r.estoque = f("ESTOQUE");

        // freight
        visivel("TabSheetFrete", false);
        if (f("FRETE") == 1) {
            for (const char* n : {"pnDistribuicaoFinanceiraTopo", "lblUFDestino", "cbUFDestino"})
                visivel(n, true);
            r.abreListaEstados = true;
        } else {
            visivel("lblUFDestino", false);
            visivel("cbUFDestino", false);
            // The state edit is hidden for a category without freight, so its value is cleared
            // instead of staying in the row unseen.
            campo("UF_DESTINO", QVariant());
        }

        // taxes, equipment and invoices
        if (f("LIVRO_FISCAL") == 0 && f("CONTA_DEBITO") == 0) {
            visivel("TabSheetImpostos", false);
        } else {
            visivel("TabSheetImpostos", true);
            // At least one of LIVRO_FISCAL and CONTA_DEBITO is non-zero here.
            // INCLUIR_ESC_PIS_COFINS therefore never opens the tab by itself; with CONTA_DEBITO 1
            // and LIVRO_FISCAL 0 it adds this group to the other.
            visivel("GrIcmsIpi", f("LIVRO_FISCAL") == 1 || f("INCLUIR_ESC_PIS_COFINS") == 1);
            visivel("GrOutrosImpostos", f("CONTA_DEBITO") == 1);
        }
        visivel("TabSheetEquipamento", f("INFORMAR_EQUIPAMENTO_ITEM") == 1);
        visivel("TabInvoice", f("UTILIZA_INVOICE") == 1);

        // the order groups
        const GruposOrdemCategoria g =
            gruposOrdemCategoria(f("SOLICITAR_BOLETIM_OCORRENCIA"), f("EXIGE_ORDEM_ABASTECIMENTO"), f("CONTRATO_DESPESA"),
                                 f("EXIGE_ORDEM_COMPRA_ANIMAIS"), e.usaNovaDevolucaoFinanceira);
        // The pairs are copied in their order, since a group may be listed twice and the later
        // entry must still come last.
        r.visivel.insert(r.visivel.end(), g.grupos.begin(), g.grupos.end());
        r.solicitaBoletimOcorrencia = g.solicitaBoletimOcorrencia;
        r.exigeOrdemAbastecimento = g.exigeOrdemAbastecimento;
        r.contratoDespesa = g.contratoDespesa;

        visivel("tbsContabil", e.utilizaObjetoCustoEntrada == 1);

        // transport
        const QString modelo = e.codigoModelo.trimmed();
        // Tests the row's model code, not the category's, so the same category can show or hide
        // transport from one invoice to another.
        const bool modeloTransporte =
            modelo == QLatin1String("57") || modelo == QLatin1String("63") || modelo == QLatin1String("67");
        const bool semTransporte =
            f("REGISTRO_88_GRF") != 1 && f("IMPORTACAO") != 1 && f("NFE_ESTORNO") != 1 && !modeloTransporte;
        visivel("tbsTransporte", !semTransporte);
        r.mascaraPlaca = !semTransporte;
        // An invoice that has transport only through its model code or REGISTRO_88_GRF shows the
        // tab without this panel.
        visivel("PnlQuantVol", !semTransporte && (f("IMPORTACAO") == 1 || f("NFE_ESTORNO") == 1));
        // Freight without transport shows the panel but hides the nine controls; with transport
        // they are all shown. With neither, nothing is listed and they keep their state. For
        // example, FRETE 1 with model "57" goes to the second branch, because the model alone
        // makes semTransporte false.
        if (f("FRETE") == 1 && semTransporte) {
            visivel("PnlTransporte", true);
            r.abreModalidadesFrete = true;
            for (const char* n : kControlesTransporteCategoria)
                visivel(n, false);
        } else if (!semTransporte) {
            r.abreModalidadesFrete = true;
            for (const char* n : kControlesTransporteCategoria)
                visivel(n, true);
        }

        // the party
        const bool devolucao = f("DEVOLUCAO") == 1;
        const bool imprimeDevolucao = f("IMPRIME_NOTA_DEVOLUCAO") == 1;
        if (devolucao) {
            r.modoParte = 1;
            // A return names a client and other entries a supplier. The column of the other party
            // is cleared in both cases, so a change of category does not leave two parties in the
            // row.
            campo("CODIGO_FORNECEDOR", QVariant());
            if (e.notaNova && imprimeDevolucao) {
                // Three outcomes: uncontrolled numbering takes the model's defaults unless the
                // situation is "F", controlled numbering takes the company's raw material series
                // in any situation, and uncontrolled with "F" writes nothing here.
                if (p.controlaNumeracaoNota != 1 && e.situacao != QLatin1String("F")) {
                    // The raw default goes first and the formatted one after it: series "1" with
                    // format "000" writes "1" and then "001", which holds unless the rural
                    // producer's series follows.
                    if (temModeloPadrao)
                        campo("SERIE", e.modelo.seriePadrao);
                    campo("ESPECIE", e.modelo.especiePadrao);
                    if (preenchidoCategoria(e.modelo.formatoSerie))
                        campo("SERIE", e.modelo.serieFormatada());
                    if (produtorRural) {
                        campo("ESPECIE", p.especieProdutorRural);
                        campo("SERIE", p.serieProdutorRural);
                    }
                } else if (p.controlaNumeracaoNota == 1) {
                    campo("SERIE", p.serieMateriaPrima);
                    campo("ESPECIE", p.especieMateriaPrima);
                    // A number already in the row is kept. The callback is tested first because
                    // calling an empty std::function throws.
                    if (!e.temNumero && e.proximoNumeroDevolucao)
                        campo("NOTA_ENTRADA", e.proximoNumeroDevolucao(p.especieMateriaPrima, p.serieMateriaPrima));
                }
            }
        } else {
            r.modoParte = 0;
            campo("CODIGO_CLIENTE", QVariant());
        }

        // the origin invoice
        const bool complemento = f("NOTA_COMPLEMENTO") == 1;
        for (const char* n : kControlesOrigemCategoria)
            visivel(n, complemento);
        if (!complemento) {
            // The origin edits are hidden in this case, so their values go too; otherwise the
            // invoice would still name an origin that its category does not use.
            campo("NOTA_COMPLEMENTO", QVariant());
            campo("SERIE_COMPLEMENTO", QVariant());
        }

        // own numbering
        if (e.utilizaNfe == 1 && imprimeDevolucao) {
            if (e.notaNova) {
                // The kind passed to the numbering callback: "DS" for a return, "NE" for another
                // entry, and "NEP" below, which overrides both for a rural producer.
                QString tipo = devolucao ? QStringLiteral("DS") : QStringLiteral("NE");
                campo("SERIE", devolucao ? p.serieDevolucaoSaida : p.serieMateriaPrima);
                campo("ESPECIE", devolucao ? p.especieDevolucaoSaida : p.especieMateriaPrima);
                if (produtorRural) {
                    // the rural producer's own invoice: its kind, species and series
                    tipo = QStringLiteral("NEP");
                    campo("SERIE", p.serieProdutorRural);
                    campo("ESPECIE", p.especieProdutorRural);
                }
                // Without a callback the number is written as Null, which also removes one set by
                // the party step.
                campo("NOTA_ENTRADA", e.numeroNFe ? e.numeroNFe(tipo) : QVariant());
                // Origin "D" is what proximoNumeroDevolucao and numeroDevolucaoUsado look for
                // among inbound invoices; those marked "M" below do not count for them.
                campo("ORIGEM", QStringLiteral("D"));
            }
            // Locked on stored rows too, since the numbering is not the user's to type.
            for (const char* n : kEditsNumeracaoCategoria)
                habilita(n, false);
        } else {
            if (e.notaNova)
                campo("ORIGEM", QStringLiteral("M"));
            for (const char* n : kEditsNumeracaoCategoria)
                habilita(n, true);
            if (e.situacao != QLatin1String("F") && e.categoriaEscolhida) {
                if (temModeloPadrao)
                    campo("SERIE", e.modelo.seriePadrao);
                // The species is replaced only on a new row, while the series around it also
                // changes when a stored invoice gets another category.
                if (e.notaNova && preenchidoCategoria(e.modelo.especiePadrao))
                    campo("ESPECIE", e.modelo.especiePadrao);
                // Needs the default series as well as the format: without one serieFormatada()
                // answers a blank text, which would erase the row's series.
                if (preenchidoCategoria(e.modelo.formatoSerie) && temModeloPadrao)
                    campo("SERIE", e.modelo.serieFormatada());
                if (produtorRural) {
                    campo("ESPECIE", p.especieProdutorRural);
                    campo("SERIE", p.serieProdutorRural);
                }
            }
        }

        visivel("tsDocumentosRelacionados", f("RELACIONAR_DOCUMENTOS") == 1);
        visivel("grd_RecepcaoFisica", f("POSSUI_RECEPCAO_FISICA") == 1 || f("SOLICITAR_BOLETIM_OCORRENCIA") == 1
                                          || f("POSSUI_RECEPCAO_MATERIAL") == 1);
        r.nfImportacaoCat108 = f("IMPORTACAO") == 1 && f("PORTARIA_CAT108_2013") == 1;
    }

    // Read through valor() and not flag(), because Null must stay distinct from 0: Null leaves
    // obrigaOrdemCompra unset, while 0 sets it to not required.
    const QVariant obriga = c.valor(QStringLiteral("OBRIGATORIO_ORDEM_COMPRA"));
    if (c.existe && !obriga.isNull())
        r.obrigaOrdemCompra = obriga.toInt();

    // Stands last so that it wins over each species written above, and outside the category test
    // so that it holds without a category. A new rural producer's invoice of model "55" ends with
    // the species "NFe".
    if (e.notaNova && e.codigoModelo.trimmed() == QLatin1String("55"))
        campo("ESPECIE", QStringLiteral("NFe"));

    return r;
}

// Outbound invoices and inbound ones of origin "D" share one sequence per company, species and
// series, hence the maximum over both tables. If the outbound ones reach 120 and the inbound ones
// 118, the answer is 121. It only reads and reserves nothing.
double proximoNumeroDevolucao(const db::Database& db, double empresa, const QString& especie, const QString& serie,
                              double excluida)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ MAX(NUMERO) NUMERO FROM ("
            << "  SELECT S.NOTA_SAIDA NUMERO FROM KAVRO_MAT.NOTA_SAIDA S"
            << "   WHERE S.CODIGO_EMPRESA = :EMPRESA AND S.ESPECIE = :ESPECIE AND S.SERIE = :SERIE"
            << "  UNION ALL"
            << "  SELECT E.NOTA_ENTRADA NUMERO FROM KAVRO_MAT.NOTA_ENTRADA E"
            << "   WHERE E.CODIGO_EMPRESA = :EMPRESA AND E.ESPECIE = :ESPECIE AND E.SERIE = :SERIE"
            << "     AND E.ORIGEM = 'D' AND E.SEQUENCIAL_NOTA_ENTRADA <> :EXCLUIDA) N";
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("ESPECIE")).setAsString(especie);
    q.paramByName(QStringLiteral("SERIE")).setAsString(serie);
    q.paramByName(QStringLiteral("EXCLUIDA")).setAsFloat(excluida);
    q.open();
    const db::Field& n = q.fieldByName(QStringLiteral("NUMERO"));
    // MAX without GROUP BY gives one row even when nothing matches, with a Null value, so no test
    // for an empty result is needed and the first number is 1.
    return n.isNull() ? 1 : n.asFloat() + 1;
}

// Counts over the same two sources as proximoNumeroDevolucao, so their conditions must change
// together. `excluida` must be the invoice being checked when it is already stored, or its own
// number would count as used.
bool numeroDevolucaoUsado(const db::Database& db, double empresa, const QString& especie, const QString& serie, double numero,
                          double excluida)
{
    db::Query q(db);
    q.sql() << "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM ("
            << "  SELECT S.NOTA_SAIDA NUMERO FROM KAVRO_MAT.NOTA_SAIDA S"
            << "   WHERE S.CODIGO_EMPRESA = :EMPRESA AND S.ESPECIE = :ESPECIE AND S.SERIE = :SERIE AND S.NOTA_SAIDA = :NUMERO"
            << "  UNION ALL"
            << "  SELECT E.NOTA_ENTRADA NUMERO FROM KAVRO_MAT.NOTA_ENTRADA E"
            << "   WHERE E.CODIGO_EMPRESA = :EMPRESA AND E.ESPECIE = :ESPECIE AND E.SERIE = :SERIE"
            << "     AND E.NOTA_ENTRADA = :NUMERO AND E.ORIGEM = 'D' AND E.SEQUENCIAL_NOTA_ENTRADA <> :EXCLUIDA) N";
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("ESPECIE")).setAsString(especie);
    q.paramByName(QStringLiteral("SERIE")).setAsString(serie);
    q.paramByName(QStringLiteral("NUMERO")).setAsFloat(numero);
    q.paramByName(QStringLiteral("EXCLUIDA")).setAsFloat(excluida);
    q.open();
    // COUNT gives one row in any case, with 0 when the number is free.
    return q.fieldByName(QStringLiteral("QTDE")).asInteger() > 0;
}

// Either value being Null means the former rule applies.
bool usaNovaDevolucaoFinanceira(const QVariant& inicioNovaDevolucaoFinanceira, const QVariant& dataEntrada)
{
    if (inicioNovaDevolucaoFinanceira.isNull() || dataEntrada.isNull())
        return false;
    // Compares whole days: an entry on the starting day counts even if the configured start has a
    // later hour.
    return dataEntrada.toDate() >= inicioNovaDevolucaoFinanceira.toDateTime().date();
}

} // namespace kavro::inbound
