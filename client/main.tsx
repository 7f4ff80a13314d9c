// First: outside the host the demo's chunk is fetched while the rest of the entry evaluates.
import "./core/boot/earlyDemo";
import "./styles/index.css";
import { appParts } from "./app/parts";
import { bootstrap } from "./core/boot/bootstrap";

bootstrap(appParts);
