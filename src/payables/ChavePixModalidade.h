#pragma once
// PIX keys of the modality form: the key types and their length limits, the key entry's character
// filter and the check made when the entry is left (also run by the save and the supplier update).
#include <QString>

#include <optional>
#include <vector>

namespace kavro::payables {

struct TipoChavePix {
    const char* codigo;
    const char* legenda;
    int limite;
};
// Telefone, E-mail, CPF/CNPJ, Chave Aleatória, and for bank 41 also Dados Bancários.
const std::vector<TipoChavePix>& tiposChavePix(bool banrisul = false);
// The key entry's maximum length for a key type code; 40 with none chosen.
int limiteChavePix(const QString& tipo);

// The key entry after a key press, nullopt when the key is discarded. Telefone and CPF/CNPJ take only
// digits and backspace (a nul character here); a Telefone entry holding one digit becomes "+55" and
// that digit before the key is taken (the caret at the end). The length limit is applied.
std::optional<QString> teclaChavePix(const QString& tipo, const QString& texto, QChar tecla);

struct SaidaChavePix {
    bool aceita = true;
    QString texto;      // the key to store when accepted
    QString mensagem;   // the error when refused
};
// The check on leaving the key entry: an e-mail needs "@", a CPF/CNPJ key is stored as digits (11 or
// 14, valid check digits); any other key is upper-cased. A key of blanks passes.
SaidaChavePix saidaChavePix(const QString& tipo, const QString& texto);
// The CPF/CNPJ key rule alone: the digits, or the refusal's message.
SaidaChavePix chaveCpfCnpj(const QString& texto);

QString mensagemChaveEmail();
QString mensagemTamanhoChaveCpfCnpj();

} // namespace kavro::payables
