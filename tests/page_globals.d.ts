// The tests and benchmarks hand the pages they drive functions to run there,
// which read and set names of the page's and of their own on its window.
interface Window {
  [name: string]: any;
}
