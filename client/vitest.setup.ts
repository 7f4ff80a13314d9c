import "@testing-library/jest-dom/vitest";
import { provideDemo } from "./core/boot/demoModule";
import { loadCatalog } from "./core/i18n/catalog";

provideDemo(() => import("./demo"));

// jsdom has the <dialog> element but not its modal methods; the app's dialogs need only the
// open state to follow them.
if (typeof HTMLDialogElement !== "undefined" && !HTMLDialogElement.prototype.showModal) {
  HTMLDialogElement.prototype.showModal = function showModal(this: HTMLDialogElement) {
    this.setAttribute("open", "");
  };
  HTMLDialogElement.prototype.close = function close(this: HTMLDialogElement) {
    if (!this.hasAttribute("open")) return;
    this.removeAttribute("open");
    this.dispatchEvent(new Event("close"));
  };
}

// The app fetches a catalogue when its language comes into force; tests have both from the start.
await Promise.all([loadCatalog("en"), loadCatalog("mr")]);
