/*
 * Checks PIX keys in two stages. While the user types, teclaChavePix returns the next text or
 * discards the key, using the character rule and length limit of the key type. When the entry is
 * left, saidaChavePix judges the whole text and returns either the form to store or a message. No
 * state is kept between calls.
 */
#include "payables/ChavePixModalidade.h"

#include "core/U_Utilitarios_Digitos.h"

namespace kavro::payables {

const std::vector<TipoChavePix>& tiposChavePix(bool banrisul)
{
    static const std::vector<TipoChavePix> tipos = {
        {"01", "Telefone", 14}, {"02", "E-mail", 77}, {"03", "CPF/CNPJ", 14}, {"04", "Chave Aleatória", 40}, {"05", "Dados Bancários", 40},
    };
    // Holds the first four rows, so the extra bank 41 type must stay last in the table above.
    static const std::vector<TipoChavePix> quatro(tipos.begin(), tipos.begin() + 4);
    return banrisul ? tipos : quatro;
}

int limiteChavePix(const QString& tipo)
{
    for (const TipoChavePix& t : tiposChavePix(true))
        if (tipo.trimmed() == QLatin1String(t.codigo))
            return t.limite;
    return 40;
}

QString mensagemChaveEmail() { return QStringLiteral("O padrão do Tipo Chave E-mail está incorreto\r\nFavor verificar."); }
QString mensagemTamanhoChaveCpfCnpj() { return QStringLiteral("Tipo Chave CPF/CNPJ precisa conter 11 ou 14 caracteres!\r\nFavor verificar."); }

std::optional<QString> teclaChavePix(const QString& tipo, const QString& texto, QChar tecla)
{
    const QString t = tipo.trimmed();
    const bool numerica = t == QLatin1String("01") || t == QLatin1String("03");
    const bool apaga = tecla == QChar(0x08) || tecla.isNull();
    if (numerica && !apaga && !(tecla >= QLatin1Char('0') && tecla <= QLatin1Char('9')))
        return std::nullopt;
    QString novo = texto;
    // The prefix counts towards the limit of 14: "+55" leaves room for 11 digits.
    if (t == QLatin1String("01") && novo.size() == 1 && novo[0].isDigit())
        novo = QStringLiteral("+55") + novo;
    if (apaga) {
        novo.chop(1);
        return novo;
    }
    if (novo.size() >= limiteChavePix(t))
        return std::nullopt;
    return novo + tecla;
}

SaidaChavePix chaveCpfCnpj(const QString& texto)
{
    // Length and check digits are tested on the stripped digits, but a refusal returns the text as
    // typed.
    const QString digitos = core::limpaCpfCnpj(texto);
    if (digitos.size() != 11 && digitos.size() != 14)
        return {false, texto, mensagemTamanhoChaveCpfCnpj()};
    if (!core::validaCpfCnpj(digitos))
        return {false, texto, QStringLiteral("Chave PIX CPF/CNPJ inválida!\r\nFavor verificar.")};
    return {true, digitos, {}};
}

SaidaChavePix saidaChavePix(const QString& tipo, const QString& texto)
{
    const QString t = tipo.trimmed();
    if (texto.trimmed().isEmpty())
        return {true, texto, {}};
    if (t == QLatin1String("02") && !texto.contains(QLatin1Char('@')))
        return {false, texto, mensagemChaveEmail()};
    if (t == QLatin1String("03"))
        return chaveCpfCnpj(texto);
    // The e-mail key is upper-cased here too; only the CPF/CNPJ key leaves earlier, as digits.
    return {true, texto.toUpper(), {}};
}

} // namespace kavro::payables
