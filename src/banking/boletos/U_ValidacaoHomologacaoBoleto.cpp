/*
 * Checks a slip's settings against the key stored for its account and species. The form overload
 * gathers the parameters; the main validarHomologacaoBoleto deletes the session's old divergences,
 * loads the homologation row, builds the current key and then either stores it or compares it,
 * depending on HOMOLOGADO. One table, kPosicoesHomologacao, drives both the order of the values in
 * the key and the captions written for changed ones. The helpers share registroHomologacao, which
 * is filled only while a check runs, so they must be called from inside it.
 * existeDivergenciaHomologacao then tells whether divergence rows are there to report.
 */
#include "banking/boletos/U_ValidacaoHomologacaoBoleto.h"

#include "banking/boletos/U_EdocImpressaoBoleto.h"
#include "core/U_KAVRO_Embaralhador.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Texto.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

namespace kavro::banking::boletos {

namespace {

// One record for the whole program, so it can serve one check at a time. The writing helpers take
// account, species and title from here instead of receiving them as arguments.
THomologacaoBoleto registroHomologacao;

// Where a position of the key comes from.
enum class OrigemChaveHomologacao { Consulta, Comprovante, Observacao, Posto, Agencia, Desconto };

// One entry of the key layout. The order of the entries is part of the stored format: moving or
// inserting one makes keys stored earlier line up with the wrong settings. The array has a fixed
// size of 58, so a surplus entry does not compile, but a missing one would silently leave a zeroed
// entry at the end.
struct PosicaoChaveHomologacao {
    OrigemChaveHomologacao origem;
    // Null for every origin except Consulta, so it may be read only in that case.
    const char* coluna;   // of the slip query
    // Written to CAMPO_ALTERADO when the position differs. It need not be unique: positions 45 and
    // 51 are both "Conta Correspondente".
    const char* legenda;
};

// The key of version 1 in its order. Positions 47 to 52 are the agency data, one value already
// joined with "|": the first of them carries it, the other five only their captions.
constexpr PosicaoChaveHomologacao kPosicoesHomologacao[kPosicoesChaveHomologacao] = {
    {OrigemChaveHomologacao::Consulta, "NUMERO_DOCUMENTO_BOLETO", "Número Documento"},
    {OrigemChaveHomologacao::Consulta, "IMPRESSAO_VENCIMENTO_FAT", "Impressão Vencimento"},
    {OrigemChaveHomologacao::Consulta, "COMPLEMENTO_CEDENTE", "Complemento Cedente"},
    {OrigemChaveHomologacao::Consulta, "VALOR_MINIMO_BOLETO", "Valor Mínimo Boleto"},
    {OrigemChaveHomologacao::Consulta, "NAO_EMITE_BOLETO_FATURAMENTO", "Não Imprimir/Enviar Boleto no Faturamento"},
    {OrigemChaveHomologacao::Consulta, "TAXA_ADICIONAL", "Taxa Adicional"},
    {OrigemChaveHomologacao::Consulta, "PERCENTUAL_MORA_DIARIA", "Mora Diária"},
    {OrigemChaveHomologacao::Consulta, "LOCAL_PAGAMENTO", "Local Pagamento"},
    {OrigemChaveHomologacao::Consulta, "CARTEIRA", "Carteira"},
    {OrigemChaveHomologacao::Consulta, "CARTEIRA_IMPRESSAO", "Carteira Boleto"},
    {OrigemChaveHomologacao::Consulta, "ESPECIE_BOLETO", "Espécie Boleto"},
    {OrigemChaveHomologacao::Consulta, "NOME_CEDENTE", "Nome Cedente"},
    {OrigemChaveHomologacao::Consulta, "IMPRIME_ENDERECO_CEDENTE", "Imprime Endereço Cedente"},
    {OrigemChaveHomologacao::Consulta, "ENDERECO_CEDENTE", "Endereço Cedente"},
    {OrigemChaveHomologacao::Consulta, "IMPRIME_SACADOR_AVALISTA", "Imprime Sacador Avalista"},
    {OrigemChaveHomologacao::Consulta, "USO_BANCO_COBRANCA", "Uso Banco"},
    {OrigemChaveHomologacao::Consulta, "IMPRIME_DIGITO_VERIFICADOR", "Imprime Dígito Verificador"},
    {OrigemChaveHomologacao::Consulta, "NOSSO_NUMERO_REGRA_PADRAO", "Seguir Regra Padrão para o Nosso Número"},
    {OrigemChaveHomologacao::Consulta, "ACEITE_COBRANCA", "Aceite"},
    {OrigemChaveHomologacao::Consulta, "CODIGO_CEDENTE_FORMATADO", "Código Cedente Formatado"},
    {OrigemChaveHomologacao::Consulta, "CODIGO_CEDENTE", "Código Cedente"},
    {OrigemChaveHomologacao::Consulta, "DIGITO_CEDENTE", "Dígito Cedente"},
    {OrigemChaveHomologacao::Consulta, "CODIGO_EMPRESA_BANCO", "Código Empresa Banco"},
    {OrigemChaveHomologacao::Consulta, "IDENTIFICACAO_EMPRESA_COBRANCA", "Identificação Empresa"},
    {OrigemChaveHomologacao::Consulta, "SEQ_CONTA_CORRENTE_DEFAULT", "Sequencial Conta Corrente Default"},
    {OrigemChaveHomologacao::Consulta, "CONTA_CORRENTE_DEFAULT", "Conta Corrente Default"},
    {OrigemChaveHomologacao::Consulta, "DIGITO_CONTA_CORRENTE_DEFAULT", "Dígito Conta Corrente Default"},
    {OrigemChaveHomologacao::Consulta, "TIPO_CONTA", "Tipo Conta"},
    {OrigemChaveHomologacao::Consulta, "MULTA", "Multa"},
    {OrigemChaveHomologacao::Consulta, "TIPO_IDENTIFICADOR_BOLETO", "Tipo Identificador Boleto"},
    {OrigemChaveHomologacao::Consulta, "COBRANCA_REGISTRADA", "Cobrança Registrada"},
    {OrigemChaveHomologacao::Consulta, "TIPO_COBRANCA_CARTEIRA", "Tipo Cobrança"},
    {OrigemChaveHomologacao::Consulta, "CIP", "CIP"},
    {OrigemChaveHomologacao::Consulta, "BOLETO_RESPONSABILIDADE", "Responsabilidade Boleto"},
    {OrigemChaveHomologacao::Consulta, "DIAS_PROTESTO", "Dias Protesto"},
    {OrigemChaveHomologacao::Consulta, "CODIGO_CONVENIO_PAGAMENTO", "Convênio Pagamento"},
    {OrigemChaveHomologacao::Consulta, "LINHA_DIGITAVEL_RECIB_PAGADOR", "Imprime Linha Digitável no Recibo do Pagador"},
    {OrigemChaveHomologacao::Consulta, "OPERACAO_DAYCOVAL", "Operação DAYCOVAL"},
    {OrigemChaveHomologacao::Consulta, "CODIGO_CEDENTE_DAYCOVAL", "Código Cedente DAYCOVAL"},
    {OrigemChaveHomologacao::Consulta, "DIGITO_CEDENTE_DAYCOVAL", "Dígito Cedente DAYCOVAL"},
    {OrigemChaveHomologacao::Consulta, "NOME_BENEFICIARIO", "Nome Beneficiário"},
    {OrigemChaveHomologacao::Comprovante, nullptr, "Imprime Comprovante Entrega"},
    {OrigemChaveHomologacao::Observacao, nullptr, "Observação"},
    {OrigemChaveHomologacao::Posto, nullptr, "Posto Agência"},
    {OrigemChaveHomologacao::Consulta, "SEQ_CONTA_CORRESPONDENTE", "Conta Correspondente"},
    {OrigemChaveHomologacao::Consulta, "BANCO_CORRESPONDENTE", "Banco Correspondente"},
    {OrigemChaveHomologacao::Agencia, nullptr, "Agencia Default"},
    {OrigemChaveHomologacao::Agencia, nullptr, "Dígito Agência Default"},
    {OrigemChaveHomologacao::Agencia, nullptr, "Agência Correspondente"},
    {OrigemChaveHomologacao::Agencia, nullptr, "Dígito Agência Correspondente"},
    {OrigemChaveHomologacao::Agencia, nullptr, "Conta Correspondente"},
    {OrigemChaveHomologacao::Agencia, nullptr, "Dígito Conta Correspondente"},
    {OrigemChaveHomologacao::Desconto, nullptr, "Desconto Abatimento Boleto"},
    {OrigemChaveHomologacao::Consulta, "NOSSO_NUMERO_INI", "Início Faixa"},
    {OrigemChaveHomologacao::Consulta, "NOSSO_NUMERO_FIM", "Fim Faixa"},
    {OrigemChaveHomologacao::Consulta, "PREFIXO_BOLETO", "Prefixo/Código Convenio"},
    {OrigemChaveHomologacao::Consulta, "QUANTIDADE_RESTA_MSG", "Quantidade para Aviso"},
    {OrigemChaveHomologacao::Consulta, "FLAG_MENSAGEM", "Exibir Aviso de Término da Faixa"},
};

const QString kBaseHomologacao = QStringLiteral("Data_Base");

// The delete, the inserts and the count all take their id from here; they must agree, or a check
// would leave its own old rows behind or miss its new ones.
QString sessaoHomologacao()
{
    return db::Database::named(kBaseHomologacao).session().sessionId;
}

void vinculaNumeroHomologacao(db::Param& p, double v)
{
    p.setAsFloat(v);
}

// Clears the record when the check leaves, however it leaves.
struct LimpaRegistroHomologacao {
    ~LimpaRegistroHomologacao() { registroHomologacao = THomologacaoBoleto(); }
};

// Reads the homologation row of the account and species into the record; false without one.
bool leRegistroHomologacao(double conta, double especie)
{
    db::Query q(kBaseHomologacao);
    q.sql() << "SELECT H.ID_HOMOLOGACAO_BOLETO, H.HOMOLOGADO, H.CHAVE_BOLETO, H.DATA_CHAVE_BOLETO,"
            << "       H.USUARIO_CHAVE_BOLETO, H.VERSAO_CHAVE_BOLETO"
            << "  FROM KAVRO_FIN.HOMOLOGACAO_BOLETO H"
            << " WHERE H.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"
            << "   AND H.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA";
    vinculaNumeroHomologacao(q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")), conta);
    vinculaNumeroHomologacao(q.paramByName(QStringLiteral("ID_ESPECIE_COBRANCA")), especie);
    q.open();
    // Returns before the record is touched, so it stays cleared. If several rows match, the first
    // one is used.
    if (q.isEmpty())
        return false;
    THomologacaoBoleto& r = registroHomologacao;
    r.Id_homologacao_boleto = q.fieldByName(QStringLiteral("ID_HOMOLOGACAO_BOLETO")).asFloat();
    const db::Field& homologado = q.fieldByName(QStringLiteral("HOMOLOGADO"));
    // A null column is kept as an invalid QVariant, whose toString() is empty; the check therefore
    // treats null like "0", as still in homologation.
    r.Homologado = homologado.isNull() ? QVariant() : QVariant(homologado.asString());
    r.Chave_boleto = q.fieldByName(QStringLiteral("CHAVE_BOLETO")).asString();
    r.Data_chave_boleto = q.fieldByName(QStringLiteral("DATA_CHAVE_BOLETO")).asString();
    r.Usuario_chave_boleto = q.fieldByName(QStringLiteral("USUARIO_CHAVE_BOLETO")).asString();
    r.Versao_chave_boleto = q.fieldByName(QStringLiteral("VERSAO_CHAVE_BOLETO")).asString();
    r.sequencial_conta_corrente = conta;
    r.Id_especie_cobranca = especie;
    return true;
}

// Adds one row per changed setting. Account, species and title come from the shared record, so a
// call outside a check would write zeros for all three.
void gravaDivergenciaHomologacao(const QString& campo, const QString& antigo, const QString& novo)
{
    const THomologacaoBoleto& r = registroHomologacao;
    db::Query q(kBaseHomologacao);
    q.sql() << "INSERT INTO KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO"
            << "  (SESSION_ID, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, SEQUENCIAL_TITULO_RECEBER,"
            << "   CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO)"
            << " VALUES (:SESSION_ID, :SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, :SEQUENCIAL_TITULO_RECEBER,"
            << "   :CAMPO_ALTERADO, :VALOR_ANTIGO, :VALOR_NOVO)";
    q.paramByName(QStringLiteral("SESSION_ID")).setAsString(sessaoHomologacao());
    vinculaNumeroHomologacao(q.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")), r.sequencial_conta_corrente);
    vinculaNumeroHomologacao(q.paramByName(QStringLiteral("ID_ESPECIE_COBRANCA")), r.Id_especie_cobranca);
    vinculaNumeroHomologacao(q.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")), r.Sequencial_titulo_receber);
    q.paramByName(QStringLiteral("CAMPO_ALTERADO")).setAsString(campo);
    q.paramByName(QStringLiteral("VALOR_ANTIGO")).setAsString(antigo);
    q.paramByName(QStringLiteral("VALOR_NOVO")).setAsString(novo);
    q.execSql();
}

// In homologation: the key stored scrambled, the row stamped, a history row "B" and the warning.
void gravaChaveHomologacao(const QString& chave, const QString& versao)
{
    const THomologacaoBoleto& r = registroHomologacao;
    // Mode "E" scrambles here and mode "D" in comparaChaveHomologacao reverses it. An empty key,
    // as for versions other than 1, is not scrambled and ends up as a null CHAVE_BOLETO.
    const QString embaralhada = chave.isEmpty() ? QString() : core::embaralhaTexto(QStringLiteral("E"), chave);
    // Date and user are read once so that the homologation row and its history row carry the same
    // stamp.
    const QDateTime data = core::dataServidor();
    const QString usuario = core::usuarioAtual();
    bool numero = false;
    // A version that is not a number is stored as 1; a number such as "2" is stored unchanged.
    int versaoNumero = versao.toInt(&numero);
    if (!numero)
        versaoNumero = 1;

    db::Query u(kBaseHomologacao);
    // Each check in homologation overwrites the key, so the last one before the account is
    // homologated becomes the reference for later comparisons. COALESCE turns a null HOMOLOGADO
    // into 0 and leaves a value already there alone.
    u.sql() << "UPDATE KAVRO_FIN.HOMOLOGACAO_BOLETO"
            << "   SET CHAVE_BOLETO = :CHAVE_BOLETO,"
            << "       HOMOLOGADO = COALESCE(HOMOLOGADO, 0),"
            << "       DATA_CHAVE_BOLETO = :DATA_CHAVE_BOLETO,"
            << "       USUARIO_CHAVE_BOLETO = :USUARIO_CHAVE_BOLETO,"
            << "       VERSAO_CHAVE_BOLETO = :VERSAO_CHAVE_BOLETO"
            << " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE"
            << "   AND ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA";
    if (embaralhada.isEmpty())
        u.paramByName(QStringLiteral("CHAVE_BOLETO")).setValue(QVariant());
    else
        u.paramByName(QStringLiteral("CHAVE_BOLETO")).setAsString(embaralhada);
    u.paramByName(QStringLiteral("DATA_CHAVE_BOLETO")).setAsDateTime(data);
    u.paramByName(QStringLiteral("USUARIO_CHAVE_BOLETO")).setAsString(usuario);
    u.paramByName(QStringLiteral("VERSAO_CHAVE_BOLETO")).setAsInteger(versaoNumero);
    vinculaNumeroHomologacao(u.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")), r.sequencial_conta_corrente);
    vinculaNumeroHomologacao(u.paramByName(QStringLiteral("ID_ESPECIE_COBRANCA")), r.Id_especie_cobranca);
    u.execSql();

    db::Query h(kBaseHomologacao);
    h.sql() << "INSERT INTO KAVRO_FIN.HISTORICO_HOMOLOGACAO"
            << "  (ID_HISTORICO_HOMOLOGACAO, SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA, TIPO,"
            << "   SEQUENCIAL_TITULO_RECEBER, USUARIO, DATA)"
            << " VALUES (:ID_HISTORICO_HOMOLOGACAO, :SEQUENCIAL_CONTA_CORRENTE, :ID_ESPECIE_COBRANCA, 'B',"
            << "   :SEQUENCIAL_TITULO_RECEBER, :USUARIO, :DATA)";
    vinculaNumeroHomologacao(h.paramByName(QStringLiteral("ID_HISTORICO_HOMOLOGACAO")),
                             core::proximoValorSequencia(QStringLiteral("KAVRO_FIN.SQ_HISTORICO_HOMOLOGACAO")));
    vinculaNumeroHomologacao(h.paramByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE")), r.sequencial_conta_corrente);
    vinculaNumeroHomologacao(h.paramByName(QStringLiteral("ID_ESPECIE_COBRANCA")), r.Id_especie_cobranca);
    vinculaNumeroHomologacao(h.paramByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER")), r.Sequencial_titulo_receber);
    h.paramByName(QStringLiteral("USUARIO")).setAsString(usuario);
    h.paramByName(QStringLiteral("DATA")).setAsDateTime(data);
    h.execSql();

    // Shown last, so both statements have run before the user has to answer.
    ui::dialogs().warning(QStringLiteral("ATENÇÃO! Conta Corrente em Homologação!"), QStringLiteral(".:: Advertência ::."));
}

// Homologated: each position that differs from the stored key becomes a divergence row; keys of
// different lengths give the one quantity row.
void comparaChaveHomologacao(const QString& chave, const QString& versao)
{
    QString armazenada;
    if (!registroHomologacao.Chave_boleto.isEmpty()) {
        try {
            armazenada = core::embaralhaTexto(QStringLiteral("D"), registroHomologacao.Chave_boleto);
        } catch (const Error&) {
            armazenada.clear();   // a key that does not unscramble counts as none
        }
    }
    const QStringList antigas = core::divideTexto(armazenada, QStringLiteral("|"));
    const QStringList novas = core::divideTexto(chave, QStringLiteral("|"));
    // For other versions the caller passes an empty key. Comparing it would report settings that
    // did not change, so nothing is written.
    if (versao != QLatin1String("1"))
        return;
    // Positions can be matched only when both keys split into the same number of pieces. If the
    // ninth piece was "17" and is now "109", one row is written: "Carteira", "17", "109".
    // QStringList::value returns an empty string past the end, so the loop to 58 is harmless for
    // shorter lists.
    if (antigas.size() == novas.size()) {
        const QStringList& legendas = legendasChaveHomologacao();
        for (int i = 0; i < kPosicoesChaveHomologacao; ++i)
            if (antigas.value(i) != novas.value(i))
                gravaDivergenciaHomologacao(legendas.at(i), antigas.value(i), novas.value(i));
        return;
    }
    // With different counts a position no longer identifies a setting, so a single row holds the
    // counts in place of values. Each is written as size() - 1: lists of 58 and 53 pieces appear
    // as 57 and 52.
    gravaDivergenciaHomologacao(QStringLiteral("ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE"),
                                QString::number(antigas.size() - 1), QString::number(novas.size() - 1));
    ui::dialogs().warning(QStringLiteral("Houve Alteração na quantidade de registro que compõem a chave de homologação!"),
                          QStringLiteral(".:: Erro ::."));
}

} // namespace

// Refers to the live record, not to a copy: once the check ends, the same reference shows an empty
// record with id 0. A caller that needs the values later must copy them.
const THomologacaoBoleto& homologacaoBoleto()
{
    return registroHomologacao;
}

// Built from the table on the first call and then reused. Entry i belongs to piece i of a split
// key, which is what comparaChaveHomologacao relies on.
const QStringList& legendasChaveHomologacao()
{
    static const QStringList legendas = [] {
        QStringList l;
        for (const PosicaoChaveHomologacao& p : kPosicoesHomologacao)
            l << QString::fromUtf8(p.legenda);
        return l;
    }();
    return legendas;
}

// Walks the table and takes each value from the slip's current row or from the parameters, as raw
// text. The 58 entries yield 53 values, because the six agency entries add just one. With five
// bars inside that value and 52 from the join, the key has 57 bars, hence 58 positions.
QString chaveHomologacaoBoleto(const db::Query& boleto, const ParametrosHomologacaoBoleto& parametros)
{
    QStringList valores;
    bool agenciaPosta = false;
    for (const PosicaoChaveHomologacao& p : kPosicoesHomologacao) {
        switch (p.origem) {
        case OrigemChaveHomologacao::Consulta: {
            const db::Field* campo = boleto.findField(QLatin1String(p.coluna));
            // A missing column stops the check with its name. An empty value in its place would be
            // stored in the key or reported as a changed setting.
            if (!campo)
                throw Error(QStringLiteral("Campo %1 não encontrado na consulta do boleto.").arg(QLatin1String(p.coluna)));
            valores << campo->asString();
            break;
        }
        case OrigemChaveHomologacao::Comprovante: valores << parametros.imprimeComprovanteEntrega; break;
        case OrigemChaveHomologacao::Observacao: valores << parametros.observacaoBoleto; break;
        case OrigemChaveHomologacao::Posto: valores << parametros.postoAgencia; break;
        case OrigemChaveHomologacao::Agencia:
            // The flag lets the first agency entry add the whole joined text and the other five
            // add nothing. Without it the six values would appear six times and every later
            // position would shift.
            if (!agenciaPosta)
                valores << parametros.dadosAgencia;
            agenciaPosta = true;
            break;
        case OrigemChaveHomologacao::Desconto: valores << parametros.descontoAbatimentoBoleto; break;
        }
    }
    return valores.join(QLatin1Char('|'));
}

void validarHomologacaoBoleto(const db::Query& boleto, const ParametrosHomologacaoBoleto& parametros)
{
    // Declared before the first return, so the record is cleared on each exit, also when a
    // database error or a missing column throws.
    LimpaRegistroHomologacao limpa;
    registroHomologacao = THomologacaoBoleto();
    if (!boleto.active() || boleto.isEmpty())
        return;

    // Comes before the account and homologation lookups, so a slip that has neither still loses
    // the rows of the session's previous check and cannot be reported with them.
    db::Query apaga(kBaseHomologacao);
    apaga.sql() << "DELETE FROM KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE SESSION_ID = :SESSION_ID";
    apaga.paramByName(QStringLiteral("SESSION_ID")).setAsString(sessaoHomologacao());
    apaga.execSql();

    auto valor = [&](const char* coluna) { return boleto.findField(QLatin1String(coluna)); };
    const db::Field* correspondente = valor("SEQ_CONTA_CORRESPONDENTE");
    const db::Field* padrao = valor("SEQ_CONTA_CORRENTE_DEFAULT");
    // The correspondent account wins when it has a value: correspondent 12 and default 7 check
    // account 12, a null correspondent checks 7. A column missing from the query counts as null
    // here, and without an account or a species the check ends quietly.
    const db::Field* conta = correspondente && !correspondente->isNull() ? correspondente : padrao;
    const db::Field* especie = valor("ID_ESPECIE_COBRANCA");
    if (!conta || conta->isNull() || !especie || especie->isNull())
        return;
    // An account and species without a homologation row are not checked: no key is stored and no
    // warning is shown.
    if (!leRegistroHomologacao(conta->asFloat(), especie->asFloat()))
        return;

    THomologacaoBoleto& r = registroHomologacao;
    if (const db::Field* titulo = valor("SEQUENCIAL_TITULO_RECEBER"))
        r.Sequencial_titulo_receber = titulo->asFloat();
    QString versao = r.Versao_chave_boleto.trimmed();
    // Blank and "0" mean version 1, so a row that has no key version yet gets a version 1 key. Any
    // other version, such as "2", is kept and goes on with an empty key.
    if (versao.isEmpty() || versao == QLatin1String("0"))
        versao = QStringLiteral("1");
    const QString chave = versao == QLatin1String("1") ? chaveHomologacaoBoleto(boleto, parametros) : QString();

    const QString homologado = r.Homologado.toString();
    // Only an empty text or "0" means in homologation; any other text, "1" for example, leads to
    // the comparison.
    if (homologado != QLatin1String("0") && !homologado.isEmpty())
        comparaChaveHomologacao(chave, versao);
    else
        gravaChaveHomologacao(chave, versao);
}

// Reads the form as it stands, so its queries must be open and its observation, post and agency
// texts filled before the call.
void validarHomologacaoBoleto(TF_eDocImpressaoBoleto& form)
{
    // Unlike the slip columns of the key, a closed or empty parameter query or a missing column
    // gives an empty text here and no error, and that empty text goes into the key.
    auto primeiro = [](db::Query& q, const char* coluna) {
        if (!q.active() || q.isEmpty())
            return QString();
        const db::Field* campo = q.findField(QLatin1String(coluna));
        return campo ? campo->asString() : QString();
    };
    ParametrosHomologacaoBoleto p;
    p.imprimeComprovanteEntrega = primeiro(form.Q_ParametrosFinanceiro, "IMPRIME_COMPROVANTE_ENTREGA");
    p.observacaoBoleto = form.V_ObservacaoBoleto;
    p.postoAgencia = form.V_PostoAgencia;
    p.dadosAgencia = form.V_DadosAgenciaBoleto;
    p.descontoAbatimentoBoleto = primeiro(form.Q_Parametros, "DESCONTO_ABATIMENTO_BOLETO");
    validarHomologacaoBoleto(form.Q_Impressao_Boleto_Laser, p);
}

// COUNT(*) returns one row even when nothing matches, so the field can be read without testing for
// an empty result. The answer holds until the session's next check deletes the rows.
bool existeDivergenciaHomologacao()
{
    db::Query q(kBaseHomologacao);
    q.sql() << "SELECT COUNT(*) QUANTIDADE FROM KAVRO_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE SESSION_ID = :SESSION_ID";
    q.paramByName(QStringLiteral("SESSION_ID")).setAsString(sessaoHomologacao());
    q.open();
    return q.fieldByName(QStringLiteral("QUANTIDADE")).asInteger() > 0;
}

} // namespace kavro::banking::boletos
