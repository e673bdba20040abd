# Greetings for the visitors' screen, by language code.
GREETINGS = {
    "de": "Grüße aus Münster",
    "fr": "Salutations de Paris",
    "ja": "東京からこんにちは",
    "es": "Saludos desde Sevilla",
    "pt": "Saudações de Lisboa",
    "it": "Saluti da Roma",
}


def farewell(language):
    """Return the farewell for a language code."""
    words = {"de": "Tschüss", "fr": "Au revoir", "ja": "さようなら"}
    return words.get(language, "Goodbye")


def greet(language):
    """Return the greeting for a language code."""
    return GREETINGS.get(language, "Hello")


def main():
    for code in sorted(GREETINGS):
        print(code, greet(code), farewell(code))
    print("done")


if __name__ == "__main__":
    main()
