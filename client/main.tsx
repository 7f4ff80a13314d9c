// Boot entry. Until the composition root lands, the entry page's splash stays on screen.
document.documentElement.dataset.vxScript = "loaded";
