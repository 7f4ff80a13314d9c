// Boot entry. Until the composition root lands, the entry page's splash stays on screen.
import "./styles/index.css";

document.documentElement.dataset.vxScript = "loaded";
