// The program's first words, as the build writes them down beside the
// page's modules (see cmake/web_first_words.mjs).
export const firstWords: string;
