/*
 * Holds the state of the payment form's bank pages and fills in the favoured party, payer and
 * drawer of the row. mostraTabBanco picks the tab from the row's bank code and the layout text,
 * then configuraAbasBanco runs that bank's rules, which change the controles_ map, and ends in
 * favorecidoPadrao, which decides by the visibility those rules left. acoesAbasBanco then turns
 * the map into widget actions, in full or as the difference from the last push. No widget is
 * touched here: controls are known by name alone and the row is reached through LinhaAbasBanco.
 */
#include "payables/AbasBancoModalidade.h"

#include "payables/GruposPaginasBanco.h"

namespace kavro::payables {

bool linhaEditando(const LinhaAbasBanco& linha)
{
    return linha.estado() == EstadoLinhaAba::Edicao || linha.estado() == EstadoLinhaAba::Insercao;
}

// Outside edit and insert the write is silently dropped, so a rule can run on a row that is only
// being browsed without changing it.
void gravaSeEditando(LinhaAbasBanco& linha, const QString& coluna, const QVariant& valor)
{
    if (linhaEditando(linha))
        linha.grava(coluna, valor);
}

QString textoCampo(const LinhaAbasBanco& linha, const QString& coluna)
{
    const QVariant v = linha.campo(coluna);
    return v.isNull() ? QString() : v.toString();
}

// The bank code is not a unique key: 237 has two entries, one per layout, told apart by aba. The
// names serve as map keys, so they must match the controls' names letter for letter, capitals
// included.
const std::vector<BancoAba>& bancosAbas()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<BancoAba> bancos = {
        {"1", "TabBrasil", "Banco do Brasil", "pgFormaLancBB", {"TabCreditoCCBB", "TabDupBancariaBB", "TabTributoBB"}},
        {"33", "TabSantander", "Santander", "pgFormaLancSantander",
         {"TabCreditoCCSantander", "TabDupBancariaSantander", "TabTributoSantander", "TabIpvaSantander",
          "TabContasTributosComCodigoBarrasSantander"}},
        {"41", "tabBanrisul", "Banrisul", "pgcBanrisulTipoDocumentos",
         {"tabBanrisulCredito", "tabBanrisulTitulos", "tabBanrisulContas", "tabBanrisulTributo"}},
        {"237", "TabBradesco", "Bradesco", "PageControl2",
         {"TabSheet_cc", "TabSheet_doc", "TabSheet_terceiro", "TabSheet_ChequeOp", "TabDDA"}},
        {"237", "TabBradescoCNAB240", "Bradesco", "pgFormaLancBradesco",
         {"TabCreditoCCBradesco", "TabDupBancariaBradesco", "TabTributoBradesco", "TabIpvaBradeco",
          "TabContasTributosComCodigoBarras", "TabPix"}},
        {"341", "TabItau", "Itaú", "pgFormaLancItau", {"TabCreditoCCItau", "TabDupBancariaItau", "TabTributoItau", "TabIpvaItau", "tbPIX"}},
        {"356", "TabReal", "Banco Real", "pgFormaLancReal", {"TabCreditoCCReal", "TabDupBancariaReal", "TabTributoReal", "TabIpvaReal"}},
        {"399", "TabHSBC", "HSBC", "PageControl3", {"TabSheet1", "TabSheet2"}},
        {"409", "TabUnibanco", "Unibanco", "pgFormaLancUnb", {"TabCreditoCCUnb", "TabDupBancariaUnb", "TabTributoUnb"}},
        {"422", "tabSafra", "Safra", "pgcSafraTipoDocumentos", {"tabSafraCredito", "tabSafraTitulos"}},
        {"637", "tabSofisa", "Sofisa", "pgcSofisaTipoDocumentos",
         {"tabSofisaCredito", "tabSofisaTitulos", "tabSofisaContas", "tabSofisaTributo", "tabSofisaPix"}},
        {"745", "TabCitibank", "CitiBank", "pgFormaLancCtb", {"TabCreditoCCCtb", "TabDupBancariaCtb"}},
        {"756", "TbSSicoob", "SICOOB", "PgCSicoob", {"TbSCreditoSicoob", "TbSTitulosSicoob", "TbSContasSicoob", "TbSTributoSicoob"}},
    };
    return bancos;
}

ModeloAbasBanco::ModeloAbasBanco()
{
    for (const BancoAba& b : bancosAbas()) {
        controle(QLatin1String(b.aba)).legenda = QString::fromUtf8(b.legenda);
        // The call alone creates the entry with its defaults, so page controls and inner pages are
        // in the map, and in the first full push, before a rule touches them.
        controle(QLatin1String(b.paginas));
        for (const char* p : b.paginasInternas)
            controle(QLatin1String(p));
    }
}

// Even a read through here inserts the name; use procura where the map must not grow. A reference
// stays valid while other names are added, because std::map does not move its elements.
EstadoControleAba& ModeloAbasBanco::controle(const QString& nome) { return controles_[nome]; }

const EstadoControleAba* ModeloAbasBanco::procura(const QString& nome) const
{
    const auto i = controles_.find(nome);
    return i == controles_.end() ? nullptr : &i->second;
}

// A name the map lacks counts as visible and is not inserted, so a misspelt name answers true
// instead of failing.
bool ModeloAbasBanco::visivel(const QString& nome) const
{
    const EstadoControleAba* c = procura(nome);
    return !c || c->visivel;
}

bool ModeloAbasBanco::habilitado(const QString& nome) const
{
    const EstadoControleAba* c = procura(nome);
    return !c || c->habilitado;
}

// Pages in mantem keep whatever state they had; they are not switched on. For bank 399 with pagina
// TabSheet2, TabSheet1 is hidden, TabSheet2 is shown and PageControl3 gets TabSheet2 as its active
// page.
void ModeloAbasBanco::mostraPagina(const BancoAba& banco, const QString& pagina, const QStringList& mantem)
{
    for (const char* p : banco.paginasInternas) {
        const QString nome = QLatin1String(p);
        if (nome == pagina)
            controle(nome).visivel = true;
        else if (!mantem.contains(nome))
            controle(nome).visivel = false;
    }
    // An empty pagina matches no page: the loop has then hidden all but mantem, and the page
    // control keeps its earlier active page.
    if (!pagina.isEmpty())
        controle(QLatin1String(banco.paginas)).paginaAtiva = pagina;
}

// An item of zero or more sets the enabling of that radio item and ignores propriedadeVisivel. A
// negative item means the control itself, and the flag then picks between visibility and enabling.
void ModeloAbasBanco::aplicaConjunto(const QString& nome, int item, bool valor, bool propriedadeVisivel)
{
    EstadoControleAba& c = controle(nome);
    if (item >= 0)
        c.itens[item] = valor;
    else if (propriedadeVisivel)
        c.visivel = valor;
    else
        c.habilitado = valor;
}

// The text is logged before it is matched, so chamadas also keeps an operation that no branch
// knows and that has no other effect.
void ModeloAbasBanco::chama(LinhaAbasBanco& linha, const QString& operacao)
{
    chamadas << operacao;
    // For operations with an argument, the offsets 30 and 21 skip the name and its opening
    // parenthesis, and the lengths also drop the closing one: configuraEntradaCodBarTributo(B) has
    // 32 characters, so mid(30, 1) gives B.
    if (operacao == QLatin1String("montaGridCamposBoleto"))
        linha.montaGridCamposBoleto();
    else if (operacao == QLatin1String("fechaGridBoleto"))
        linha.fechaGridBoleto();
    else if (operacao.startsWith(QLatin1String("configuraEntradaCodBarTributo(")))
        linha.configuraEntradaCodBarTributo(operacao.mid(30, operacao.size() - 31));
    else if (operacao == QLatin1String("saidaFilialCitibank"))
        linha.saidaFilialCitibank();
    else if (operacao.startsWith(QLatin1String("saidaBancoFornecedor(")))
        linha.saidaBancoFornecedor(operacao.mid(21, operacao.size() - 22));
    else if (operacao == QLatin1String("cliqueTipoChaveBanrisul")) {
        // This operation and cliqueTipoDocTedPagfor have two halves: a function that receives the
        // model and the row, then the row's own hook, whose default does nothing.
        tipoChaveBanrisulClick(*this, linha);
        linha.cliqueTipoChaveBanrisul();
    } else if (operacao == QLatin1String("cliqueTipoDocTedPagfor")) {
        tipoDocTedPagforClick(*this, linha);
        linha.cliqueTipoDocTedPagfor();
    }
    else if (operacao == QLatin1String("abreListasPagamentoBanco"))
        linha.abreListasPagamentoBanco();
}

void ModeloAbasBanco::mostraTabBanco(LinhaAbasBanco& linha, const QString& leiautePagfor)
{
    const bool aberta = linha.estado() != EstadoLinhaAba::Fechada;
    // A closed row is not read: the code stays empty, matches no entry, and the loop below hides
    // every bank tab.
    const QString banco = aberta ? textoCampo(linha, QStringLiteral("CODIGO_BANCO_MODALIDADE")).trimmed() : QString();
    const bool cnab240 = leiautePagfor == QLatin1String("CNAB 240");
    for (const BancoAba& b : bancosAbas()) {
        bool mostra = aberta && banco == QLatin1String(b.codigo);
        // Both 237 entries match the code, so the layout decides. With CNAB 240 the comparison is
        // true == true for TabBradescoCNAB240 and false == true for TabBradesco; with another
        // layout the results swap.
        if (banco == QLatin1String("237"))
            mostra = mostra && (QLatin1String(b.aba) == QLatin1String("TabBradescoCNAB240")) == cnab240;
        // Written for each tab, not just the chosen one, so the previous bank's tab goes away.
        controle(QLatin1String(b.aba)).visivel = mostra;
    }
    // Emptied before the set-up, which would otherwise meet the release form remembered from the
    // previous row.
    vModalidadePagamento.clear();
    if (banco == QLatin1String("41") || banco == QLatin1String("422") || banco == QLatin1String("637") || banco == QLatin1String("756"))
        chama(linha, QStringLiteral("abreListasPagamentoBanco"));
    configuraAbasBanco(linha, leiautePagfor);
}

// Called on its own, this runs the rules again without choosing the bank tab or emptying
// vModalidadePagamento.
void ModeloAbasBanco::configuraAbasBanco(LinhaAbasBanco& linha, const QString& leiautePagfor)
{
    // Hidden ahead of the closed-row test, so neither stays on screen from an earlier row; a bank
    // that needs them has to show them again in its rules.
    controle(QStringLiteral("TabPix")).visivel = false;
    controle(QStringLiteral("pnlObservacao")).visivel = false;
    if (linha.estado() == EstadoLinhaAba::Fechada)
        return;
    const QString banco = textoCampo(linha, QStringLiteral("CODIGO_BANCO_MODALIDADE")).trimmed();
    // The list-driven rules are tried only when the tables do not know the bank. Their result is
    // ignored, so a bank unknown to both still gets the defaults below.
    if (!configuraBancoTabelado(*this, linha, banco, leiautePagfor))
        configuraBancoLista(*this, linha, banco);
    // Has to run last, because it fills and empties columns according to the panels the bank's
    // rules left visible.
    favorecidoPadrao(linha);
}

namespace {

// Tests for null and for empty text, so a column emptied with QString() counts as empty whichever
// way it is read back.
bool vazio(const QVariant& v) { return v.isNull() || v.toString().isEmpty(); }

// Relies on visivel, so a single name the model does not hold yet is enough to make the answer
// true.
bool algumVisivel(const ModeloAbasBanco& m, std::initializer_list<const char*> nomes)
{
    for (const char* n : nomes)
        if (m.visivel(QLatin1String(n)))
            return true;
    return false;
}

} // namespace

// The numbered steps depend on their order: 1 and 3 take the supplier's data, 2 and 4 copy the
// favoured party to the drawer, 5 puts another favoured party in place, and 6 and 7 empty what the
// bank does not show. Steps 2 and 4 also act on a row in edit; the others act on insert only.
void ModeloAbasBanco::favorecidoPadrao(LinhaAbasBanco& linha)
{
    const bool inserindo = linha.estado() == EstadoLinhaAba::Insercao;
    const auto s = [](const char* c) { return QLatin1String(c); };
    // 1
    if (inserindo && vazio(linha.campo(s("RAZAO_SOCIAL_FAVORECIDO")))
        && algumVisivel(*this, {"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander",
                                "pnlFavorecidoUnb", "pnlFavorecidoCtb", "TabBradesco", "TabBradescoCNAB240", "TabHSBC",
                                "PnlFavorecidoSicoob"}))
        linha.grava(s("RAZAO_SOCIAL_FAVORECIDO"), linha.campoTitulo(s("RAZAO_SOCIAL_FORNECEDOR")));
    // 2: nothing hides the Itaú name panel, so the payer and drawer are completed at every set-up
    const bool itau = visivel(s("pnlFavorecidoItau"));
    if (itau && linhaEditando(linha)) {
        const std::optional<LinhaAbasBanco::Empresa> empresa = linha.empresaLocal(linha.campoTitulo(s("CODIGO_EMPRESA_LOCAL")));
        if (vazio(linha.campo(s("RAZAO_SOCIAL_SACADOR"))))
            linha.grava(s("RAZAO_SOCIAL_SACADOR"), linha.campo(s("RAZAO_SOCIAL_FAVORECIDO")));
        // Only the payer's name is tested. When it is empty, person type and document are
        // overwritten along with it, so the three come from the same company; without a company
        // the payer is left alone.
        if (empresa && vazio(linha.campo(s("RAZAO_SOCIAL_PAGADOR")))) {
            linha.grava(s("RAZAO_SOCIAL_PAGADOR"), empresa->razaoSocial);
            linha.grava(s("TIPO_PESSOA_PAGADOR"), empresa->tipoPessoa);
            linha.grava(s("CNPJ_CPF_PAGADOR"), empresa->cgc);
        }
    }
    // 3
    if (inserindo && vazio(linha.campo(s("CNPJ_CPF_FAVORECIDO")))
        && algumVisivel(*this, {"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal", "pnlDadosFavorecidoUnb",
                                "pnlDadosFavorecidoCtb", "pnlFavorecidoSantander", "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
        // Written together on the test of the document alone, so that type and number describe the
        // same party.
        linha.grava(s("TIPO_PESSOA_FAVORECIDO"), linha.campoTitulo(s("TIPO_PESSOA_FORNECEDOR")));
        linha.grava(s("CNPJ_CPF_FAVORECIDO"), linha.campoTitulo(s("CGC_FORNECEDOR")));
    }
    // 4
    if (itau && linhaEditando(linha) && vazio(linha.campo(s("CNPJ_CPF_SACADOR")))) {
        // Copies what the row holds by now, which on insert can be what step 3 has just written.
        linha.grava(s("TIPO_PESSOA_SACADOR"), linha.campo(s("TIPO_PESSOA_FAVORECIDO")));
        linha.grava(s("CNPJ_CPF_SACADOR"), linha.campo(s("CNPJ_CPF_FAVORECIDO")));
    }
    // What follows overwrites or empties columns without asking whether they were filled, so an
    // existing row in edit must stop here.
    if (!inserindo)
        return;
    // 5: a favoured party other than the supplier
    if (linha.campoTitulo(s("CODIGO_FAVORECIDO")).toDouble() != 0) {
        // Each pair is the row's column, then the title's. A null in the title is copied too,
        // replacing what steps 1 and 3 gave. A null CODIGO_FAVORECIDO reads as 0 and counts as no
        // other party.
        static const std::pair<const char*, const char*> deParaFavorecido[] = {
            {"TIPO_PESSOA_FAVORECIDO", "TIPO_PESSOA_FAVORECIDO_CCE"}, {"CNPJ_CPF_FAVORECIDO", "CGC_FAVORECIDO"},
            {"CODIGO_BANCO_FORNECEDOR", "CODIGO_BANCO_FAVORECIDO_CCE"}, {"CODIGO_AGENCIA_FORNECEDOR", "AGENCIA_FAVORECIDO_CCE"},
            {"CONTA_CORRENTE_FORNECEDOR", "CONTA_FAVORECIDO_CCE"},      {"DIGITO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_CCE"},
            {"DIGITO_CONTA_FORNECEDOR", "DIGITO_CONTA_FAVORECIDO_CCE"}, {"RAZAO_SOCIAL_FAVORECIDO", "RAZAO_FAVORECIDO"},
        };
        for (const auto& [coluna, origem] : deParaFavorecido)
            linha.grava(s(coluna), linha.campoTitulo(s(origem)));
    }
    // 6, 7: the bank's name and document panels, hidden, empty what steps 1 and 3 gave
    static const std::pair<const char*, const char*> paineisNome[] = {
        {"341", "pnlFavorecidoItau"}, {"237P", "TabBradesco"},   {"237", "pnlDadosFavorecidoBradesco"}, {"1", "pnlFavorecidoBB"},
        {"33", "pnlFavorecidoSantander"}, {"41", "PnlBanrisulFavorecido"}, {"422", "PnlSafraFavorecido"},
        {"356", "pnlFavorecidoReal"}, {"409", "pnlFavorecidoUnb"}, {"745", "pnlFavorecidoCtb"}, {"399", "TabHSBC"},
        {"637", "pnlSofisaFavorecido"}, {"756", "PnlFavorecidoCPF_CNPJSicoob"},
    };
    // Kept apart from the names because some banks have two panels: for bank 1, hiding
    // pnlDadosFavorecidoBB empties type and number but leaves the name. Bank 41 has one panel in
    // both tables, so hiding it empties all three columns.
    static const std::pair<const char*, const char*> paineisDocumento[] = {
        {"399", "TabHSBC"}, {"237P", "TabBradesco"}, {"237", "pnlDadosFavorecidoBradesco"}, {"1", "pnlDadosFavorecidoBB"},
        {"33", "pnlDadosFavorecidoSantander"}, {"41", "PnlBanrisulFavorecido"}, {"422", "PnlSafraFavorecido"},
        {"356", "pnlDadosFavorecidoReal"}, {"409", "pnlDadosFavorecidoUnb"}, {"341", "pnlDadosFavorecidoItau"},
        {"745", "pnlDadosFavorecidoCtb"}, {"637", "pnlSofisaFavorecido"}, {"756", "PnlFavorecidoCPF_CNPJSicoob"},
    };
    // Each bank answers for its own panel: 237 Pagfor by its tab, 237 CNAB 240 by the document panel.
    QString banco = textoCampo(linha, s("CODIGO_BANCO_MODALIDADE")).trimmed();
    // 237P is only a key of these two tables and is not written to the row.
    if (banco == s("237") && visivel(s("TabBradesco")) && !visivel(s("TabBradescoCNAB240")))
        banco = QStringLiteral("237P");
    // The first entry with the bank's code decides. A bank without an entry gives false, so its
    // values stay.
    const auto escondido = [&](const auto& tabela) {
        for (const auto& [codigo, painel] : tabela)
            if (banco == QLatin1String(codigo))
                return !visivel(QLatin1String(painel));
        return false;
    };
    if (!linha.campo(s("RAZAO_SOCIAL_FAVORECIDO")).isNull() && escondido(paineisNome))
        linha.grava(s("RAZAO_SOCIAL_FAVORECIDO"), QString());
    if (!linha.campo(s("CNPJ_CPF_FAVORECIDO")).isNull() && escondido(paineisDocumento)) {
        linha.grava(s("TIPO_PESSOA_FAVORECIDO"), QString());
        linha.grava(s("CNPJ_CPF_FAVORECIDO"), QString());
    }
}

// A control that differs goes out with all its actions, not just the changed one, and an empty
// optional yields no action. The caller must pass a copy of controles() taken at the last push;
// the live map would show no difference.
framework::AcoesTela acoesAbasBanco(const ModeloAbasBanco& modelo, const std::map<QString, EstadoControleAba>* aplicado)
{
    using framework::AcaoTela;
    framework::AcoesTela acoes;
    const auto acao = [&](AcaoTela::Tipo tipo, const QString& nome, bool valor, const QString& texto = {}, int indice = 0) {
        AcaoTela a;
        a.tipo = tipo;
        a.controle = nome;
        a.valor = valor;
        a.texto = texto;
        a.indice = indice;
        acoes.push_back(a);
    };
    const auto mudou = [&](const QString& nome, const EstadoControleAba& c) {
        if (!aplicado)
            return true;
        const auto i = aplicado->find(nome);
        return i == aplicado->end() || !(i->second == c);
    };
    for (const auto& [nome, c] : modelo.controles()) {
        if (!mudou(nome, c))
            continue;
        acao(AcaoTela::Tipo::Visivel, nome, c.visivel);
        acao(AcaoTela::Tipo::Habilita, nome, c.habilitado);
        if (c.legenda)
            acao(AcaoTela::Tipo::Legenda, nome, true, *c.legenda);
        if (c.tamanhoMaximo)
            acao(AcaoTela::Tipo::TamanhoMaximo, nome, true, {}, *c.tamanhoMaximo);
        for (const auto& [item, valor] : c.itens)
            acao(AcaoTela::Tipo::ItemHabilitado, nome, valor, {}, item);
        if (c.itemEscolhido)
            acao(AcaoTela::Tipo::ItemEscolhido, nome, true, {}, *c.itemEscolhido);
        // corMenu takes precedence, and somenteLeitura is then not consulted. For false, the
        // read-only flag is lifted before the open state is sent; for true, the state action goes
        // alone.
        if (c.corMenu) {
            AcaoTela a;
            a.tipo = AcaoTela::Tipo::Estado;
            a.controle = nome;
            a.estado = *c.corMenu ? framework::EstadoCampo::SomenteLeituraMenu : framework::EstadoCampo::Aberto;
            if (!*c.corMenu)
                acao(AcaoTela::Tipo::SomenteLeitura, nome, false);
            acoes.push_back(a);
        } else if (c.somenteLeitura || (aplicado && aplicado->count(nome) && aplicado->at(nome).somenteLeitura)) {
            // Also sent when the last push was read-only and the control no longer is, since the
            // widget would otherwise stay locked. A control that was read-only neither then nor
            // now gets no action.
            acao(AcaoTela::Tipo::SomenteLeitura, nome, c.somenteLeitura);
        }
    }
    // Active pages last: a page whose tab was just shown can be made current.
    for (const auto& [nome, c] : modelo.controles())
        if (c.paginaAtiva && mudou(nome, c))
            acao(AcaoTela::Tipo::PaginaAtiva, nome, true, *c.paginaAtiva);
    return acoes;
}

} // namespace kavro::payables
